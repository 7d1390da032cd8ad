// set-url-probe PAGE: calls the DLL's setURL(PAGE) and prints its result on a line of
// its own, after whatever the launcher itself printed.
// set-url-probe address PAGE: prints the address that setURL(PAGE) is to open.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/web_page.h"
#include "netsift/netsift.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "address") == 0) {
        const int page = std::atoi(argv[2]);
        std::puts(page == 1 ? netsift::kProductPage : page == 2 ? netsift::kMailingListPage : netsift::kHomePage);
        return 0;
    }
    const int page = argc > 1 ? std::atoi(argv[1]) : 0;
    const int started = setURL(page);
    std::printf("\nsetURL=%d\n", started);
    return 0;
}
