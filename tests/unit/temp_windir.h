// A private settings directory for one test: the profile calls look for
// control.ini under DUD_WINDIR, so each test gets a fresh empty one and
// leaves the caller's environment and /tmp as it found them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace test_support {

// A directory made by mkdtemp under /tmp, removed with all it holds on
// destruction.
class TempDir {
  public:
    explicit TempDir(const char* prefix = "dud-test") {
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed for " + pattern);
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        EXPECT_FALSE(ec) << "could not remove " << path_ << ": " << ec.message();
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// A TempDir that DUD_WINDIR names while it lives; the previous value (or its
// absence) comes back on destruction.
class TempWindir : public TempDir {
  public:
    explicit TempWindir(const char* prefix = "dud-test") : TempDir(prefix) {
        if (const char* old = std::getenv("DUD_WINDIR")) oldValue_ = old, hadOld_ = true;
        setenv("DUD_WINDIR", path().c_str(), 1);
    }
    ~TempWindir() {
        if (hadOld_)
            setenv("DUD_WINDIR", oldValue_.c_str(), 1);
        else
            unsetenv("DUD_WINDIR");
    }

    std::string iniPath() const { return path() + "/control.ini"; }
    void writeIni(const std::string& text) const {
        std::ofstream(iniPath(), std::ios::binary | std::ios::trunc) << text;
    }
    std::string readIni() const {
        std::ifstream in(iniPath(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool iniExists() const { return std::filesystem::exists(iniPath()); }

  private:
    std::string oldValue_;
    bool hadOld_ = false;
};

} // namespace test_support
