// Reads of an unchanged settings file come from one parse; any change to the
// file, and a file that had only just changed when it was read, are read
// again.
#include "platform/platform.h"
#include "platform/profile/profile.h"
#include "temp_windir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The cache's clock: a set distance from the file's last change.
timespec g_now{};
timespec FakeNow() {
    return g_now;
}

class ProfileCacheTest : public ::testing::Test, protected test_support::TempWindir {
  protected:
    ProfileCacheTest() : TempWindir("dud-cache") {}
    void SetUp() override { platform::SetProfileCacheClock(FakeNow); }
    void TearDown() override { platform::SetProfileCacheClock(nullptr); }

    // The clock stands ms milliseconds after the file's last change.
    void clockAfterChange(long ms) {
        struct stat st;
        ASSERT_EQ(stat(iniPath().c_str(), &st), 0);
        const timespec& last =
            st.st_ctim.tv_sec > st.st_mtim.tv_sec || (st.st_ctim.tv_sec == st.st_mtim.tv_sec &&
                                                      st.st_ctim.tv_nsec > st.st_mtim.tv_nsec)
                ? st.st_ctim
                : st.st_mtim;
        long long ns =
            static_cast<long long>(last.tv_sec) * 1000000000 + last.tv_nsec + ms * 1000000LL;
        g_now = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    }
    unsigned long parsesFor(int reads, const char* key = "k") {
        unsigned long before = platform::ProfileParseCount();
        for (int i = 0; i < reads; ++i)
            GetPrivateProfileInt("a", key, 0, "control.ini");
        return platform::ProfileParseCount() - before;
    }
    // Rewrites the file in place, same size, and gives it the times it had,
    // but for the nanoseconds of the modification time.
    void rewriteInPlace(const std::string& text, long mtimeNs) {
        int fd = open(iniPath().c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
        struct stat st;
        ASSERT_EQ(fstat(fd, &st), 0);
        timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec, mtimeNs}};
        ASSERT_EQ(futimens(fd, times), 0);
        close(fd);
    }
};

TEST_F(ProfileCacheTest, UnchangedFileIsParsedOnce) {
    std::string ini = "[a]\nk=7\n";
    for (int i = 0; i < 2000; ++i)
        ini += "SAVED_" + std::to_string(i) + "=x\n";
    writeIni(ini);
    clockAfterChange(1000);
    EXPECT_EQ(parsesFor(500), 1u);
    EXPECT_EQ(GetPrivateProfileInt("a", "k", 0, "control.ini"), 7u);
    char text[16];
    GetPrivateProfileString("a", "SAVED_1999", "", text, sizeof text, "control.ini");
    EXPECT_STREQ(text, "x");
    EXPECT_EQ(parsesFor(10), 0u);
}

TEST_F(ProfileCacheTest, EveryKindOfChangeIsSeen) {
    writeIni("[a]\nk=1\n");
    clockAfterChange(1000);
    ASSERT_EQ(GetPrivateProfileInt("a", "k", 0, "control.ini"), 1u);

    // The same size in place: only the times tell.
    rewriteInPlace("[a]\nk=2\n", 1);
    clockAfterChange(1000);
    EXPECT_EQ(GetPrivateProfileInt("a", "k", 0, "control.ini"), 2u);

    // A new file under the name, as a replace by rename leaves it.
    std::string other = path() + "/other.ini";
    {
        std::FILE* f = std::fopen(other.c_str(), "w");
        std::fputs("[a]\nk=3\n", f);
        std::fclose(f);
    }
    ASSERT_EQ(rename(other.c_str(), iniPath().c_str()), 0);
    clockAfterChange(1000);
    EXPECT_EQ(GetPrivateProfileInt("a", "k", 0, "control.ini"), 3u);

    // Our own write.
    ASSERT_EQ(WritePrivateProfileString("a", "k", "4", "control.ini"), TRUE);
    clockAfterChange(1000);
    EXPECT_EQ(GetPrivateProfileInt("a", "k", 0, "control.ini"), 4u);

    // Gone, then unreadable as a directory: nothing is served from before.
    ASSERT_EQ(unlink(iniPath().c_str()), 0);
    EXPECT_EQ(GetPrivateProfileInt("a", "k", 9, "control.ini"), 9u);
    ASSERT_EQ(mkdir(iniPath().c_str(), 0700), 0);
    EXPECT_EQ(GetPrivateProfileInt("a", "k", 9, "control.ini"), 9u);
}

// A file read while it had only just changed might change again within the
// same tick of its clock, leaving its times as they were: such a parse is
// not kept until the times have settled.
TEST_F(ProfileCacheTest, ParseOfAJustChangedFileIsNotTrusted) {
    writeIni("[a]\nk=1\n");
    clockAfterChange(2);
    EXPECT_EQ(parsesFor(3), 3u);
    clockAfterChange(1000);
    EXPECT_EQ(parsesFor(3), 1u);

    // Times in whole seconds: a file system that may keep no more than
    // that, so a change within the next two seconds could hide.
    struct stat st;
    ASSERT_EQ(stat(iniPath().c_str(), &st), 0);
    const timespec times[2] = {st.st_atim, {st.st_ctim.tv_sec + 10, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, iniPath().c_str(), times, 0), 0);
    clockAfterChange(1000);
    EXPECT_EQ(parsesFor(3), 3u);
    clockAfterChange(3000);
    EXPECT_EQ(parsesFor(3), 1u);
}

} // namespace
