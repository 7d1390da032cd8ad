/* A host built outside the source tree against an installed NetSift, through pkg-config:
 * decodes the sample program's mail frame and prints its lines, one per line. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <netsift/netsift.h>

static const uint8_t frame[85] = {
    0x08, 0x00, 0x20, 0x09, 0x4E, 0xD2, 0x08, 0x00, 0x20, 0x07, 0x0D, 0x63, 0x08, 0x00,
    0x45, 0x00, 0x00, 0x47, 0x98, 0x6F, 0x00, 0x00, 0x3C, 0x06, 0xD5, 0xFA,
    0xC0, 0x09, 0xC8, 0x19, 0xC0, 0x09, 0xC8, 0x1A,
    0x0B, 0x75, 0x00, 0x19, 0x37, 0xAA, 0x00, 0x19, 0x04, 0x3D, 0xF0, 0x97,
    0x50, 0x18, 0x10, 0x00, 0x24, 0x55, 0x00, 0x00,
    'M', 'A', 'I', 'L', ' ', 'F', 'r', 'o', 'm', ':', '<',
    'a', 'l', 'i', 'c', 'e', '@', 'e', 'x', 'a', 'm', 'p', 'l', 'e', '.', 'o', 'r', 'g',
    '>', 0x0D, 0x0A,
};

int main(void) {
    static uint8_t buffer[255 * (sizeof(OutputLine) + 55 + 1)];
    DecodeRequest request;
    memset(&request, 0, sizeof request);
    request.frame = frame;
    request.frameLength = sizeof frame;
    request.lines = buffer;
    request.bufferSize = sizeof buffer;
    request.showTitles = request.showSeparators = request.showPayload = 1;
    request.detailLevel = NETSIFT_DETAIL_NORMAL;
    request.mode = NETSIFT_MODE_DECODE;
    request.lineWidth = 55;
    request.lineLimit = 255;
    if (!decodePacket(&request)) return 1;
    for (uint16_t i = 0; i < request.lineCount; ++i) {
        OutputLine line;
        memcpy(&line, buffer + i * sizeof line, sizeof line);
        puts(line.text);
    }
    return 0;
}
