// What a settings write that cannot be made tells its caller, and the lock
// that writers queue on: no write leaves a file that the reader refuses, the
// reason named is the real one, and a writer that only had to wait for the
// lock gets it.
#include "platform/platform.h"
#include "platform/profile/profile.h"
#include "temp_windir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The reader's cap: 16 MiB.
constexpr std::size_t kCap = 16u * 1024u * 1024u;

std::string Failure() {
    char path[600], reason[200];
    GetProfileFailure(path, sizeof path, reason, sizeof reason);
    return std::string(path) + " | " + reason;
}

class ProfileFailureTest : public ::testing::Test, protected test_support::TempWindir {
  protected:
    ProfileFailureTest() : TempWindir("dud-profile-failure") {}
    void TearDown() override { platform::SetProfileLockWait(0); }

    // A file of exactly size bytes: a section with one key, then padding in
    // a comment line.
    void writeSized(std::size_t size) {
        std::string head = "[ScreenSaver.Bez]\nPWProtected=1\n;";
        writeIni(head + std::string(size - head.size() - 1, 'x') + "\n");
    }
    // Holds the file's lock through an open file of its own, as another
    // program would, until the descriptor is closed.
    int holdLock() {
        int fd = open((path() + "/.control.ini.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
        return fd;
    }
};

// A write that would take the file past the reader's cap is refused and
// leaves it as it was; up to the cap it is made, and what it makes reads.
TEST_F(ProfileFailureTest, NoWriteMakesAFileTheReaderRefuses) {
    struct Case {
        std::size_t before;
        std::size_t valueLength;
        bool written;
    } cases[] = {
        {16'777'176, 70, false}, // the reported file: OK's eight keys took it past
        {kCap - 100, 10, true},  {kCap - 6, 1, true}, // "Key=7\n" makes it exactly the cap
        {kCap - 5, 1, false},    {kCap, 1, false},
    };
    for (const Case& c : cases) {
        writeSized(c.before);
        const std::string before = readIni();
        ASSERT_EQ(CheckProfileFile("control.ini"), PROFILE_READABLE) << c.before;
        testing::internal::CaptureStderr();
        BOOL wrote = WritePrivateProfileString(
            "ScreenSaver.Bez", "Key", std::string(c.valueLength, '7').c_str(), "control.ini");
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(wrote != FALSE, c.written) << c.before << " + " << c.valueLength;
        EXPECT_EQ(CheckProfileFile("control.ini"), PROFILE_READABLE) << c.before;
        if (c.written) {
            EXPECT_LE(readIni().size(), kCap);
            EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Bez", "PWProtected", 0, "control.ini"), 1u);
        } else {
            EXPECT_EQ(readIni(), before) << c.before;
            EXPECT_NE(Failure().find("16 MiB"), std::string::npos) << Failure();
            EXPECT_NE(err.find(iniPath()), std::string::npos) << err;
        }
    }
}

TEST_F(ProfileFailureTest, CheckTellsAReadableFileFromAnAbsentAndAnUnreadableOne) {
    EXPECT_EQ(CheckProfileFile("control.ini"), PROFILE_ABSENT);
    writeIni("[a]\nk=1\n");
    EXPECT_EQ(CheckProfileFile("control.ini"), PROFILE_READABLE);
    writeSized(kCap + 1);
    EXPECT_EQ(CheckProfileFile("control.ini"), PROFILE_UNREADABLE);
    EXPECT_EQ(Failure(), iniPath() + " | it is larger than 16 MiB");
}

// Each way a write can fail names the file and its own cause.
TEST_F(ProfileFailureTest, AFailedWriteNamesTheFileAndTheRealCause) {
    struct Case {
        const char* name;
        std::function<bool(const std::string& dir, const std::string& ini)> prepare;
        const char* reason;
        bool asNobody; // run as an ordinary user, whom permissions bind
    };
    const Case cases[] = {
        {"read-only directory",
         [](const std::string& dir, const std::string& ini) {
             std::ofstream(ini) << "[a]\nk=1\n";
             return chmod(ini.c_str(), 0644) == 0 && chmod(dir.c_str(), 0555) == 0;
         },
         "cannot create or open its lock file .control.ini.lock: Permission denied", true},
        {"fifo",
         [](const std::string&, const std::string& ini) { return mkfifo(ini.c_str(), 0600) == 0; },
         "it is not a regular file", false},
        {"device",
         [](const std::string&, const std::string& ini) {
             return mknod(ini.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
         },
         "it is not a regular file", false},
        {"directory",
         [](const std::string&, const std::string& ini) { return mkdir(ini.c_str(), 0700) == 0; },
         "it is a directory", false},
        {"unreadable file",
         [](const std::string& dir, const std::string& ini) {
             std::ofstream(ini) << "[a]\nk=1\n";
             return chmod(ini.c_str(), 0200) == 0 && chmod(dir.c_str(), 0777) == 0;
         },
         "cannot open: Permission denied", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(iniPath());
        std::filesystem::remove(path() + "/.control.ini.lock");
        chmod(path().c_str(), 0700);
        if (!c.prepare(path(), iniPath())) {
            ADD_FAILURE() << "cannot set up: " << std::strerror(errno);
            continue;
        }
        int pipeFd[2];
        ASSERT_EQ(pipe(pipeFd), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (c.asNobody && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(2);
            BOOL wrote = WritePrivateProfileString("a", "k", "2", "control.ini");
            std::string failure = Failure();
            (void)!write(pipeFd[1], failure.data(), failure.size());
            _exit(wrote == FALSE ? 0 : 1);
        }
        close(pipeFd[1]);
        std::string failure;
        char buf[512];
        for (ssize_t n; (n = read(pipeFd[0], buf, sizeof buf)) > 0;)
            failure.append(buf, static_cast<std::size_t>(n));
        close(pipeFd[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        chmod(path().c_str(), 0700);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the write must fail";
        EXPECT_EQ(failure, iniPath() + " | " + c.reason);
    }
}

// A writer that finds the lock held sleeps in the lock's own queue (the
// kernel lists it as blocked on the lock) and writes as soon as the holder
// lets go, however long that took within the bound.
TEST_F(ProfileFailureTest, AWriterQueuesOnTheLockAndWritesOnceItIsFree) {
    writeIni("[s]\nk=1\n");
    int holder = holdLock();
    struct stat st;
    ASSERT_EQ(fstat(holder, &st), 0);
    auto writer = std::async(
        std::launch::async, [] { return WritePrivateProfileString("s", "w", "1", "control.ini"); });
    // /proc/locks marks a waiter with "->" before its line; the inode is the
    // lock file's. Waits until the writer is queued or has given up.
    char inode[64];
    std::snprintf(inode, sizeof inode, ":%lu ", static_cast<unsigned long>(st.st_ino));
    bool queued = false;
    while (!queued && writer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        std::ifstream locks("/proc/locks");
        for (std::string line; std::getline(locks, line);)
            queued = queued || (line.find("->") != std::string::npos &&
                                line.find(inode) != std::string::npos);
    }
    EXPECT_TRUE(queued) << "the writer polled instead of waiting on the lock";
    close(holder);
    EXPECT_EQ(writer.get(), TRUE);
    EXPECT_EQ(readIni(), "[s]\nk=1\nw=1\n");
}

// Past the bound the write gives up and says so; the wait it leaves behind
// lets go of the lock as soon as it gets it, so the next write is not held.
TEST_F(ProfileFailureTest, AWriterGivesUpAfterTheBoundAndLeavesTheLockFree) {
    writeIni("[s]\nk=1\n");
    platform::SetProfileLockWait(200);
    int holder = holdLock();
    testing::internal::CaptureStderr();
    EXPECT_EQ(WritePrivateProfileString("s", "w", "1", "control.ini"), FALSE);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Failure(),
              iniPath() + " | another program has held its lock file .control.ini.lock for 200 ms");
    EXPECT_EQ(readIni(), "[s]\nk=1\n");
    close(holder);
    platform::SetProfileLockWait(0);
    EXPECT_EQ(WritePrivateProfileString("s", "w", "2", "control.ini"), TRUE);
    EXPECT_EQ(readIni(), "[s]\nk=1\nw=2\n");
}

} // namespace
