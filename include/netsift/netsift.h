/*
 * NetSift: turns one captured LAN frame into short readable text lines.
 *
 * This header is the whole contract between a host program and the library.
 * Load the library once (it reads PROTOCOL.PTC and SYSTEM.BIN from the current
 * directory while it loads), then call decodePacket() once per frame.
 *
 * Records that cross the boundary are packed and little-endian. In 32-bit
 * builds they have the classic layout (DecodeRequest 26 bytes, OutputLine
 * 9 bytes); in 64-bit builds only the address fields widen to native pointers
 * (DecodeRequest 34 bytes, OutputLine 13 bytes) and every other rule stays.
 *
 * Threads: decode state is library-wide; make one decodePacket() call at a
 * time per process.
 */
#ifndef NETSIFT_NETSIFT_H
#define NETSIFT_NETSIFT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Calling convention of the exports: the Win32 API convention on 32-bit
 * Windows, the platform default elsewhere. */
#if defined(_WIN32) && !defined(_WIN64)
#define NETSIFT_CALL __stdcall
#else
#define NETSIFT_CALL
#endif

#if defined(_WIN32)
#if defined(NETSIFT_BUILDING_LIBRARY)
#define NETSIFT_API /* the DLL's module-definition file names its exports and ordinals */
#else
#define NETSIFT_API __declspec(dllimport)
#endif
#elif defined(NETSIFT_BUILDING_LIBRARY)
#define NETSIFT_API __attribute__((visibility("default")))
#else
#define NETSIFT_API
#endif

/* DecodeRequest.mode */
enum {
    NETSIFT_MODE_DECODE = 0, /* field by field */
    NETSIFT_MODE_HEX = 1,    /* 16 bytes per line: "%04d:" then " %02X" per byte */
    NETSIFT_MODE_CHARS = 2   /* 48 bytes per line: "%04d: " then the printable bytes, "." for others */
};

/* DecodeRequest.detailLevel; any other value (0 included) means NETSIFT_DETAIL_NORMAL. */
enum {
    NETSIFT_DETAIL_SUMMARY = 1,
    NETSIFT_DETAIL_NORMAL = 2,
    NETSIFT_DETAIL_FULL = 4
};

/* Results of decodePacket(), globalVarsInit() and globalVarsDestroy(). */
enum {
    NETSIFT_REFUSED = 0,
    NETSIFT_OK = 1
};

/* setURL() pages; any other value opens the home page. */
enum {
    NETSIFT_PAGE_PRODUCT = 1,
    NETSIFT_PAGE_MAILING_LIST = 2,
    NETSIFT_PAGE_HOME = 0
};

#pragma pack(push, 1)

/*
 * One decode request. The host fills every field marked "host"; the library
 * writes lineCount, reservedA and reservedB on every call with a non-null
 * request, before it validates anything else.
 */
typedef struct DecodeRequest {
    const uint8_t *frame;    /* host: first byte of the frame (destination hardware address); not null */
    uint16_t frameLength;    /* host: bytes at frame; not 0 */
    uint16_t bufferSize;     /* host: bytes at lines; not 0; nothing is written past it */
    uint8_t showTitles;      /* host: nonzero = a banner of asterisks around each layer title */
    uint8_t showSeparators;  /* host: nonzero = a blank line before each layer, separator fields shown */
    uint8_t showPayload;     /* host: nonzero = the data behind the headers is shown */
    uint8_t detailLevel;     /* host: NETSIFT_DETAIL_* (1, 2 or 4; anything else means 2) */
    uint8_t mode;            /* host: NETSIFT_MODE_*; any other value produces no lines */
    uint8_t lineWidth;       /* host: most characters per stored line, 1 to 255; not 0 */
    uint16_t lineLimit;      /* host: not 0; only its low 8 bits are the line limit (300 means 44) */
    uint16_t lineCount;      /* library: lines stored in the buffer */
    void *lines;             /* host: the output buffer, OutputLine records then the text pool; not null */
    uint16_t reservedA;      /* library: set to 1 */
    uint16_t reservedB;      /* library: set to 0 */
} DecodeRequest;

/*
 * One stored line. With L the line limit (low byte of lineLimit) the buffer
 * holds room for L OutputLine records, then the text pool, which begins at
 * byte L * sizeof(OutputLine). Records 0 to lineCount - 1 are valid.
 *
 * A buffer of L * sizeof(OutputLine) + L * (lineWidth + 1) bytes always
 * suffices; with a smaller bufferSize the lines that would not fit are refused
 * as if the limit had been reached.
 *
 * layerIndex to valueMask tie a line to the frame bytes it describes. They are
 * written only for lines produced from a field (field lines, layer banners,
 * blank separators, lead lines of repeated groups); dump lines and the single
 * empty line of an empty decode leave them as the buffer held them.
 */
typedef struct OutputLine {
    char *text;              /* NUL-terminated text in the text pool */
    uint8_t layerIndex;      /* protocol layer of the field */
    int16_t frameOffset;     /* where the field's bytes begin in the frame */
    uint8_t byteLength;      /* how many frame bytes the field covers (shortened when cut by the frame end) */
    uint8_t valueMask;       /* which bits of those bytes the line shows */
} OutputLine;

#pragma pack(pop)

/*
 * Decodes request->frame into request->lines as the request asks.
 * Returns 1 when the request was served (even if no line fitted; read
 * lineCount), 0 when it was refused: a null request (which is also reported in
 * a message box), or a null lines, zero bufferSize, null frame, zero
 * frameLength, zero lineWidth or zero lineLimit (the buffer is then untouched).
 */
NETSIFT_API int NETSIFT_CALL decodePacket(DecodeRequest *request);

/*
 * Allocates the library's stores and reads the two data files from the current
 * directory. The library runs it by itself when it is loaded; a host that calls
 * it again calls globalVarsDestroy() first. Returns 1, or 0 when a store could
 * not be allocated (decodePacket() then refuses every request).
 */
NETSIFT_API int NETSIFT_CALL globalVarsInit(void);

/* Frees the stores; a second call does nothing. Always returns 1. */
NETSIFT_API int NETSIFT_CALL globalVarsDestroy(void);

/*
 * Opens a page about the library in the user's default browser:
 * NETSIFT_PAGE_PRODUCT, NETSIFT_PAGE_MAILING_LIST, anything else the home page.
 * Returns nonzero when the browser process was started, 0 otherwise.
 */
NETSIFT_API int NETSIFT_CALL setURL(int page);

#ifdef __cplusplus
}
#endif

#endif /* NETSIFT_NETSIFT_H */
