/* A host built outside the source tree against an installed NetSift, through pkg-config.
 * Without arguments it decodes the sample program's mail frame with decodePacket and
 * prints its lines, one per line. With two data folders it opens a session on each and
 * decodes the frame on two threads at once, printing each session's destination line. */
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <netsift/netsift.h>

/* sizeof frame, 85, is the frameLength passed with every request. */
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

/* The memset leaves every field not set here at zero. The buffer is sized for 255 lines of width
   55, matching lineLimit and lineWidth. */
static void fillRequest(DecodeRequest *request, uint8_t *buffer, uint16_t bufferSize) {
    memset(request, 0, sizeof *request);
    request->frame = frame;
    request->frameLength = sizeof frame;
    request->lines = buffer;
    request->bufferSize = bufferSize;
    request->showTitles = request->showSeparators = request->showPayload = 1;
    request->detailLevel = NETSIFT_DETAIL_NORMAL;
    request->mode = NETSIFT_MODE_DECODE;
    request->lineWidth = 55;
    request->lineLimit = 255;
}

/* Each thread's input folder and results. destination and error start empty, and twoSessions reads
   a non-empty error as failure. */
struct SessionJob {
    const char *folder;
    char destination[64];
    char error[NETSIFT_ERRBUF_SIZE];
};

/* Each thread opens its own session, decodes the same frame 1000 times and keeps the last
   destination line found. It returns NULL whether or not the session opened. */
static void *decodeInSession(void *argument) {
    struct SessionJob *job = argument;
    /* _Thread_local gives each of the two threads its own buffer, so concurrent decodes never
       write into the same lines. */
    static _Thread_local uint8_t buffer[255 * (sizeof(OutputLine) + 55 + 1)];
    netsift_session *session = netsift_open(job->folder, job->error);
    if (!session) return NULL;
    /* A failed decode ends the rounds early, keeping whatever destination line was found before. */
    for (int round = 0; round < 1000; ++round) {
        DecodeRequest request;
        fillRequest(&request, buffer, sizeof buffer);
        if (!netsift_decode(session, &request)) break;
        for (uint16_t i = 0; i < request.lineCount; ++i) {
            OutputLine line;
            /* Each record is copied out with memcpy rather than cast in place, since the byte
               buffer carries no OutputLine alignment. */
            memcpy(&line, buffer + i * sizeof line, sizeof line);
            /* Only the 17-character prefix is compared. Every round finds the same line and
               overwrites the copy. */
            if (strncmp(line.text, "MAC   Destination", 17) == 0)
                snprintf(job->destination, sizeof job->destination, "%s", line.text);
        }
    }
    netsift_close(session);
    return NULL;
}

static int twoSessions(const char *first, const char *second) {
    struct SessionJob jobs[2] = {{first, "", ""}, {second, "", ""}};
    pthread_t threads[2];
    for (int i = 0; i < 2; ++i)
        if (pthread_create(&threads[i], NULL, decodeInSession, &jobs[i]) != 0) return 1;
    /* Both threads are joined before any job's results are read. */
    for (int i = 0; i < 2; ++i) pthread_join(threads[i], NULL);
    for (int i = 0; i < 2; ++i) {
        /* The first job with an error stops the output, so later destinations are not printed. */
        if (jobs[i].error[0]) {
            fprintf(stderr, "%s\n", jobs[i].error);
            return 1;
        }
        puts(jobs[i].destination);
    }
    return 0;
}

int main(int argc, char **argv) {
    static uint8_t buffer[255 * (sizeof(OutputLine) + 55 + 1)];
    DecodeRequest request;
    /* Exactly two folder arguments select the threaded run. Any other count decodes once through
       decodePacket and ignores the arguments. */
    if (argc == 3) return twoSessions(argv[1], argv[2]);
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
