// Stands in for a browser: writes its argv, one word per line, to the file named by
// NETSIFT_RECORD_FILE. The file appears whole (written aside, then renamed), so a test
// that sees it can read it at once.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* target = std::getenv("NETSIFT_RECORD_FILE");
    if (target == nullptr) return 2;
    const std::string partial = std::string(target) + ".partial";
    std::FILE* file = std::fopen(partial.c_str(), "w");
    if (file == nullptr) return 2;
    for (int i = 0; i < argc; ++i) std::fprintf(file, "%s\n", argv[i]);
    if (std::fclose(file) != 0) return 2;
    return std::rename(partial.c_str(), target) == 0 ? 0 : 2;
}
