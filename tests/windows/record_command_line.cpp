// Stands in for a browser: writes the command line it was started with into
// recorded-command.txt beside itself. The file appears whole (written under another
// name, then renamed), so a test polling for it never reads half of it.
#include <windows.h>

#include <cstdio>
#include <string>

int main() {
    char self[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 1;
    std::string folder(self, length);
    folder.erase(folder.find_last_of('\\') + 1);
    const std::string partial = folder + "recorded-command.part";
    const std::string done = folder + "recorded-command.txt";

    std::FILE* out = std::fopen(partial.c_str(), "wb");
    if (!out) return 1;
    std::fputs(GetCommandLineA(), out);
    if (std::fclose(out) != 0) return 1;
    return MoveFileExA(partial.c_str(), done.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
