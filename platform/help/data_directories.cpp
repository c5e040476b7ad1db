// The data directories of the running program.
#include "platform/help/data_directories.h"

#include <unistd.h>

#ifndef DUD_DATA_FROM_BIN
#define DUD_DATA_FROM_BIN "../share/dud"
#endif

namespace platform {

std::string ExecutableDirectory() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    // readlink adds no NUL, so the length comes from its result.
    std::string path(buffer, static_cast<std::size_t>(n));
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    // For a program in the root directory the cut would leave an empty string, which callers take
    // as failure, so "/" is answered instead.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::vector<std::string> DataDirectories() {
    std::string exe = ExecutableDirectory();
    if (exe.empty()) return {};
    // Only the root already ends in a slash.
    if (exe.back() != '/') exe += '/';
    return {exe + DUD_DATA_FROM_BIN, exe + "share/dud"};
}

} // namespace platform
