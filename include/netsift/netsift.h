/*
 * NetSift: turns one captured LAN frame into short readable text lines.
 *
 * This header is the whole contract between a host program and the library.
 * Two ways to use it:
 *  - Sessions (netsift_open ... netsift_close): each session reads the data files
 *    from a folder the host names and owns all the state its decodes write. Use
 *    them from any number of threads, one session per thread at a time.
 *  - The fixed exports (decodePacket and its set-up calls): one process-wide
 *    session over the data files read from the current directory when the
 *    library loads.
 *
 * Records that cross the boundary are packed and little-endian. In 32-bit
 * builds they have the classic layout (DecodeRequest 26 bytes, OutputLine
 * 9 bytes); in 64-bit builds only the address fields widen to native pointers
 * (DecodeRequest 34 bytes, OutputLine 13 bytes) and every other rule stays.
 *
 * Threads: decodePacket(), globalVarsInit() and globalVarsDestroy() share one
 * lock, so concurrent calls are served one after the other. Sessions decode
 * concurrently; one session serves one call at a time.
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
    NETSIFT_MODE_CHARS = 2,  /* 48 bytes per line: "%04d: " then the printable bytes, "." for others */
    /* One line for the whole frame (sessions only: decodePacket stores no line for it):
     * the innermost protocol's short name in the 6-character layer column, the innermost
     * source and destination (address, then ".PORT" and "(port name)" where a transport
     * gives ports; an address by its name where the name tables have one; "?" where the
     * frame does not tell), then after ": " the frame's facts joined by ", ": what the
     * data files mark as a summary fact ("Name value", a named value by its name), the
     * payload length behind a transport header ("len N") and "<cut>" when a header the
     * summary reads ends past the frame. Cut to lineWidth, like every line, and not
     * stored when the buffer cannot hold it. The line's record names the innermost
     * protocol's layer, where it begins, the bytes from there on (at most 255) and mask
     * 0xFF. The detail level and the other switches do not change it. See docs/summary.md. */
    NETSIFT_MODE_SUMMARY = 3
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
    uint8_t mode;            /* host: NETSIFT_MODE_*; any other value produces no lines (so does
                                NETSIFT_MODE_SUMMARY through decodePacket) */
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

/* ------------------------------------------------------------------------ */
/* Sessions. These use the platform's C calling convention (cdecl on 32-bit  */
/* Windows) and are exported by name from the Windows DLL.                   */

/* An open set of data files and the state of the decodes made over them. */
typedef struct netsift_session netsift_session;

/* Bytes of the error buffer that netsift_open() fills. */
#define NETSIFT_ERRBUF_SIZE 256

/* Capture link types, numbered as pcap and pcapng files number them. */
enum {
    NETSIFT_LINKTYPE_NULL = 0,        /* BSD loopback: 4-byte address family, host byte order */
    NETSIFT_LINKTYPE_ETHERNET = 1,
    NETSIFT_LINKTYPE_RAW = 101,       /* raw IPv4 or IPv6, by the version nibble */
    NETSIFT_LINKTYPE_LOOP = 108,      /* OpenBSD loopback: 4-byte address family, big-endian */
    NETSIFT_LINKTYPE_LINUX_SLL = 113, /* Linux cooked capture, version 1 (16-byte header) */
    NETSIFT_LINKTYPE_IPV4 = 228,
    NETSIFT_LINKTYPE_IPV6 = 229,
    NETSIFT_LINKTYPE_LINUX_SLL2 = 276 /* Linux cooked capture, version 2 (20-byte header) */
};

/*
 * Opens a session over PROTOCOL.PTC and SYSTEM.BIN in data_dir. With a null
 * data_dir the installed data folder is used when it holds both files, else the
 * folder the library itself was loaded from. Shows no message box. On failure
 * returns NULL and, when errbuf is not null, writes one line naming the file and
 * what is wrong with it into errbuf (NETSIFT_ERRBUF_SIZE bytes, NUL-terminated).
 * Sessions opened on the same unchanged files share the loaded data read-only.
 */
NETSIFT_API netsift_session *netsift_open(const char *data_dir, char *errbuf);

/*
 * Decodes an Ethernet frame exactly as decodePacket() would with the session's
 * data files: the same checks, results and output, byte for byte. Returns 0 for
 * a null session or request (no message box).
 */
NETSIFT_API int netsift_decode(netsift_session *session, DecodeRequest *request);

/*
 * Decodes a frame of a capture whose link type is link_type (NETSIFT_LINKTYPE_*).
 * Ethernet decodes as netsift_decode(); for the others the link header is shown
 * as a layer of its own, then the network layer as behind Ethernet, every
 * position counted in the captured bytes. A link type the library does not know
 * is refused: result 0, lineCount 0, the buffer untouched.
 */
NETSIFT_API int netsift_decode_link(netsift_session *session, DecodeRequest *request, int link_type);

/* Closes a session; a null session is ignored. */
NETSIFT_API void netsift_close(netsift_session *session);

/* The library's version, "MAJOR.MINOR.PATCH". */
NETSIFT_API const char *netsift_version(void);

#ifdef __cplusplus
}
#endif

#endif /* NETSIFT_NETSIFT_H */
