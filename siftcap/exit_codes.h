// Exit codes of siftcap. When several things go wrong in one run, the first one decides.
#pragma once

namespace siftcap {

enum ExitCode : int {
    kExitOk = 0,              // every input read to its end (or the --count reached)
    kExitUsage = 2,           // bad command line: unknown option, bad value, bad filter expression
    kExitNoLibrary = 3,       // data files or library not found, or the library failed
    kExitCannotOpen = 4,      // an input file is missing, unreadable or a folder
    kExitNotCapture = 5,      // an input is not a pcap or pcapng capture
    kExitBrokenCapture = 6,   // an input is cut or corrupt after its header
    kExitLiveFailed = 7,      // an interface could not be opened, listed or read
    kExitOutputFailed = 8,    // standard output could not be written
    kExitNotDecoded = 9,      // nothing else went wrong, but some frames were shown as data only
};

}  // namespace siftcap
