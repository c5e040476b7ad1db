// A private directory under /tmp for one fuzzing process, removed with all
// it holds when the process ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

inline const std::string& FuzzTempDir(const char* name) {
    struct Dir {
        std::string path;
        ~Dir() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Dir dir = [name] {
        std::string pattern = std::string("/tmp/dud-fuzz-") + name + "-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        return Dir{pattern};
    }();
    return dir.path;
}
