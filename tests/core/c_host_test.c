/* A host written in C, as the README shows it: the public header compiles as C99 and a
 * frame decodes through the shared library. Exits 0 when the lines look right. */
#include <stdio.h>
#include <string.h>

#include <netsift/netsift.h>

static uint8_t buffer[255 * (sizeof(OutputLine) + 55 + 1)];

int main(void) {
    static const uint8_t frame[60] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 0x08, 0x06};
    DecodeRequest request = {0};
    request.frame = frame;
    request.frameLength = sizeof frame;
    request.lines = buffer;
    request.bufferSize = sizeof buffer;
    request.showTitles = request.showSeparators = request.showPayload = 1;
    request.detailLevel = NETSIFT_DETAIL_NORMAL;
    request.mode = NETSIFT_MODE_HEX;
    request.lineWidth = 55;
    request.lineLimit = 255;
    if (decodePacket(&request) != NETSIFT_OK || request.lineCount != 4) return 1;
    OutputLine line;
    memcpy(&line, buffer, sizeof line);
    if (strcmp(line.text, "0000: FF FF FF FF FF FF 01 02 03 04 05 06 08 06 00 00") != 0) return 2;
    if (decodePacket(NULL) != NETSIFT_REFUSED) return 3;
    puts(line.text);
    return 0;
}
