// set-url-probe PAGE: calls the DLL's setURL(PAGE) and prints its result on a line of
// its own, after whatever the launcher itself printed.
#include <cstdio>
#include <cstdlib>

#include "netsift/netsift.h"

int main(int argc, char** argv) {
    const int page = argc > 1 ? std::atoi(argv[1]) : 0;
    const int started = setURL(page);
    std::printf("\nsetURL=%d\n", started);
    return 0;
}
