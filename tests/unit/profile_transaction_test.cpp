// Several changes as one replace of the settings file, and what concurrent,
// killed and failing writers leave behind.
#include "platform/platform.h"
#include "platform/profile/profile.h"
#include "temp_windir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using platform::ProfileStage;

// The arguments of one write, with the same meaning of null: no text deletes the key, no key
// deletes the section. The pointers are borrowed, which suits the literals used here.
struct Change {
    const char* section;
    const char* key;
    const char* text;
};

// Global because the hook is a plain function that gets nothing but the stage. A forked child
// counts in its own copy, so this holds the replaces of the test process alone.
int g_replaces = 0;
void CountReplaces(ProfileStage stage) {
    // The Renamed stage comes once for each replace that was carried out, so a write that finds
    // nothing to change adds nothing.
    if (stage == ProfileStage::Renamed) ++g_replaces;
}

// Everything in a directory but the lock file, which stays by design.
std::vector<std::string> Entries(const std::string& dir) {
    // The order is that of readdir, so callers compare with a list of one name, take the size or
    // count single names.
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != ".." && n != ".control.ini.lock") names.push_back(n);
        }
        closedir(d);
    }
    return names;
}

// The letter between the numbers keeps the names distinct: writer 1 with key 11 gives w1k11,
// writer 11 with key 1 gives w11k1.
std::string KeyName(int writer, int key) {
    char name[32];
    std::snprintf(name, sizeof name, "w%dk%d", writer, key);
    return name;
}

// Uses EXPECT because ASSERT returns without a value and cannot stand in a function that returns
// one. If waitpid fails, the status stays 0 and looks like a normal exit, but the failure is
// already recorded.
int WaitFor(pid_t child) {
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    return status;
}

class ProfileTransactionTest : public ::testing::Test, protected test_support::TempWindir {
  protected:
    ProfileTransactionTest() : TempWindir("dud-transaction") {}
    void SetUp() override {
        // The count starts at zero for each test, and the hook is in place before the body makes
        // its first write.
        g_replaces = 0;
        platform::SetProfileStageHook(CountReplaces);
    }
    void TearDown() override {
        platform::SetProfileStageHook(nullptr);
        platform::SetProfileFault(platform::ProfileFault::None);
    }
    // The answers of the single changes are dropped, so a refused one is left out without a sign.
    // The result is that of the commit alone.
    bool commit(const std::vector<Change>& changes) {
        platform::ProfileTransaction t("control.ini");
        for (const Change& c : changes)
            t.Write(c.section, c.key, c.text);
        return t.Commit();
    }
};

// A transaction leaves exactly the bytes that the same calls one by one
// would leave, with one replace of the file instead of one per call.
TEST_F(ProfileTransactionTest, GivesTheBytesOfTheSameCallsOneByOneInOneReplace) {
    struct Case {
        const char* name;
        std::string before;
        std::vector<Change> changes;
    };
    // In the first case the list is deleted and written again, including a SAVED_2 that was never
    // there. The new lines go after A=1 and before the blank line, so [t] and the blank line keep
    // their places.
    const Case cases[] = {
        {"rewritten list",
         "; mine\r\n[s]\r\nA=1\r\nSAVED_0=x\r\nSAVED_1=y\r\n\r\n[t]\r\nq=1",
         {{"s", "SAVED_0", nullptr},
          {"s", "SAVED_1", nullptr},
          {"s", "SAVED_2", nullptr},
          {"s", "SAVED_0", "y"},
          {"s", "SAVED_1", "z"}}},
        {"new file", "", {{"s", "B", "1"}, {"s", "A", "2"}, {"p", "P", "x"}, {"s", "B", "3"}}},
        {"last line without newline",
         "[s]\nk=1",
         {{"s", "k", nullptr}, {"s", "j", "2"}, {"t", "x", "1"}, {"t", "x", nullptr}}},
        {"sections deleted and made again",
         "[a]\nk=1\n[b]\nm=2\n[A]\nk=3\n",
         {{"a", "k", "9"}, {"a", nullptr, nullptr}, {"a", "k", "4"}, {"b", "m", nullptr}}},
        {"duplicates and blank lines",
         "[s]\n\nk=1\n\nK=2\n\n",
         {{"s", "k", nullptr}, {"s", "n", "1"}, {"s", "n", nullptr}, {"s", "n", "2"}}},
        {"changes that undo each other", "[s]\nk=1\n", {{"s", "k", "2"}, {"s", "k", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeIni(c.before);
        // The single calls produce the expected bytes, so this test checks that both ways agree;
        // what a single call writes is settled by the profile tests.
        for (const Change& ch : c.changes)
            WritePrivateProfileString(ch.section, ch.key, ch.text, "control.ini");
        const std::string oneByOne = readIni();
        writeIni(c.before);
        // The calls one by one were counted too, so the count has to start again.
        g_replaces = 0;
        EXPECT_TRUE(commit(c.changes));
        EXPECT_EQ(readIni(), oneByOne);
        // If the end result equals the start, the file is not replaced at all: setting k to 2 and
        // then back to 1 leaves "k=1" and a count of 0.
        EXPECT_EQ(g_replaces, oneByOne == c.before ? 0 : 1);
    }
}

TEST_F(ProfileTransactionTest, RefusedChangesAreLeftOutAndTheRestIsMade) {
    writeIni("[s]\nk=1\n");
    platform::ProfileTransaction t("control.ini");
    EXPECT_TRUE(t.Write("s", "k", "2"));
    // A refusal is answered right away and neither undoes the earlier k=2 nor makes the commit
    // fail.
    EXPECT_FALSE(t.Write("s", "k", "3\n[evil]"));
    EXPECT_FALSE(t.Write("s]", "k", "3"));
    EXPECT_FALSE(t.Write(nullptr, "k", "3"));
    EXPECT_TRUE(t.Commit());
    EXPECT_EQ(readIni(), "[s]\nk=2\n");
}

// A writer killed at any point of a transaction leaves the whole old state
// or the whole new one, and whatever temporary it left goes with the next
// write.
TEST_F(ProfileTransactionTest, KilledTransactionLeavesOldOrNewAndNoTemporaryForLong) {
    std::string before = "[s]\nBeziers=1\n";
    for (int i = 0; i < 40; ++i)
        before += "SAVED_" + std::to_string(i) + "=old " + std::to_string(i) + "\n";
    // In the order a write goes through them; Linked is the stage at which the temporary has a
    // name in the directory and the rename is still to come.
    const ProfileStage stages[] = {ProfileStage::TempCreated, ProfileStage::HalfWritten,
                                   ProfileStage::Written,     ProfileStage::Synced,
                                   ProfileStage::Linked,      ProfileStage::Renamed};
    std::string after;
    for (ProfileStage stage : stages) {
        SCOPED_TRACE(static_cast<int>(stage));
        writeIni(before);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Static so that the lambda, which has no captures, can read it.
            static ProfileStage killAt;
            killAt = stage;
            platform::SetProfileStageHook([](ProfileStage s) {
                if (s == killAt) raise(SIGKILL);
            });
            std::vector<Change> changes;
            static std::vector<std::string> keys, texts;
            // Both lists are filled before any c_str() is taken, since a growing vector may move
            // its strings and with them the characters pointed to.
            for (int i = 0; i <= 40; ++i) {
                keys.push_back("SAVED_" + std::to_string(i));
                texts.push_back("new " + std::to_string(i));
            }
            platform::ProfileTransaction t("control.ini");
            // Deletes SAVED_0 to SAVED_40, one more than the file holds, and then writes 0 to 39
            // anew, as a program does that rewrites a list of unknown length.
            for (int i = 0; i <= 40; ++i)
                t.Write("s", keys[i].c_str(), nullptr);
            for (int i = 0; i < 40; ++i)
                t.Write("s", keys[i].c_str(), texts[i].c_str());
            t.Write("s", "Beziers", "2");
            t.Commit();
            _exit(0);
        }
        int status = WaitFor(child);
        ASSERT_TRUE(WIFSIGNALED(status));
        std::string now = readIni();
        if (stage == ProfileStage::Renamed) {
            EXPECT_NE(now, before);
            // The first and the last changes to the key list are looked for, and since every old
            // list value contains "old", a single line left over would show.
            EXPECT_NE(now.find("Beziers=2\n"), std::string::npos);
            EXPECT_NE(now.find("SAVED_39=new 39\n"), std::string::npos);
            EXPECT_EQ(now.find("old"), std::string::npos);
        } else {
            EXPECT_EQ(now, before);
        }
        // Only a writer killed between naming its temporary and the rename
        // leaves one; the next write takes it away.
        EXPECT_LE(Entries(path()).size(), stage == ProfileStage::Linked ? 2u : 1u);
        // A write to an unrelated section is enough to clear away what the killed writer left.
        ASSERT_EQ(WritePrivateProfileString("other", "k", "1", "control.ini"), TRUE);
        EXPECT_EQ(Entries(path()), std::vector<std::string>{"control.ini"});
    }
}

// Removing what killed writes left must not touch anything that is not
// surely such a leftover.
TEST_F(ProfileTransactionTest, LeftoverCleanupTakesOnlyOurOwnTemporaries) {
    writeIni("[s]\nk=1\n");
    // Makes a one-byte file of the given name that belongs to the user running the test.
    auto make = [&](const std::string& name) {
        int fd = open((path() + "/" + name).c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0) << name;
        ASSERT_EQ(write(fd, "x", 1), 1);
        close(fd);
    };
    make(".control.ini.Ab3dE9"); // a leftover: goes
    // Near misses of the form dot, file name, dot, six letters or digits: a suffix of five, one of
    // seven, one with a dash, another file's name, a missing leading dot, and a name that merely
    // starts like the lock file's.
    const std::vector<std::string> kept = {".control.ini.Ab3dE",  ".control.ini.Ab3dE9x",
                                           ".control.ini.Ab-dE9", ".other.ini.Ab3dE9",
                                           "control.ini.Ab3dE9",  ".control.ini.lock2"};
    for (const std::string& name : kept)
        make(name);
    // The link and the directory below have names of the right form, but neither is a regular
    // file, so both must stay.
    ASSERT_EQ(symlink((path() + "/control.ini").c_str(), (path() + "/.control.ini.Lnk123").c_str()),
              0);
    ASSERT_EQ(mkdir((path() + "/.control.ini.Dir123").c_str(), 0700), 0);
    // Only the superuser can give a file away, so the check that another user's file stays is left
    // out for ordinary users.
    bool root = geteuid() == 0;
    if (root) {
        make(".control.ini.Other1");
        ASSERT_EQ(chown((path() + "/.control.ini.Other1").c_str(), 65534, 65534), 0);
    }
    // The cleanup is part of a write, so an ordinary one sets it off.
    ASSERT_EQ(WritePrivateProfileString("s", "k", "2", "control.ini"), TRUE);
    std::vector<std::string> left = Entries(path());
    EXPECT_EQ(std::count(left.begin(), left.end(), ".control.ini.Ab3dE9"), 0);
    for (const std::string& name : kept)
        EXPECT_EQ(std::count(left.begin(), left.end(), name), 1) << name;
    for (const char* name : {".control.ini.Lnk123", ".control.ini.Dir123"})
        EXPECT_EQ(std::count(left.begin(), left.end(), name), 1) << name;
    if (root) {
        EXPECT_EQ(std::count(left.begin(), left.end(), ".control.ini.Other1"), 1);
    }
    EXPECT_EQ(readIni(), "[s]\nk=2\n");
}

// Processes that write at the same time each read the file, change it and
// replace it; under the lock none of them replaces what another just wrote.
TEST_F(ProfileTransactionTest, ConcurrentWritersLoseNothing) {
    // 4 writers with 60 keys make 240 writes, each replacing the same file.
    constexpr int kWriters = 4;
    constexpr int kKeys = 60;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The children have no use for the count, and what they counted would never reach the
            // parent.
            platform::SetProfileStageHook(nullptr);
            bool all = true;
            for (int k = 0; k < kKeys; ++k) {
                std::string key = KeyName(w, k);
                // The write stands to the left of && so that it is made even after an earlier one
                // failed. Writers 0 and 2 share the section "even", 1 and 3 "odd", so they meet
                // within a section as well as in the file.
                all = WritePrivateProfileString(w % 2 ? "odd" : "even", key.c_str(), "1",
                                                "control.ini") == TRUE &&
                      all;
            }
            _exit(all ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = WaitFor(child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "a write answered failure";
    }
    int missing = 0;
    for (int w = 0; w < kWriters; ++w)
        for (int k = 0; k < kKeys; ++k) {
            std::string key = KeyName(w, k);
            // A lost key reads as the default 0 and adds one to the count.
            missing +=
                GetPrivateProfileInt(w % 2 ? "odd" : "even", key.c_str(), 0, "control.ini") != 1;
        }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(Entries(path()), std::vector<std::string>{"control.ini"});
}

// A writer that finds the lock held waits for it, and writes once it is free.
TEST_F(ProfileTransactionTest, WriterWaitsForTheLockHolder) {
    writeIni("[s]\nk=1\n");
    // Tells the parent that the lock is held. Without it the parent might write before the child
    // has locked anything, and nothing would be tested.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // Takes the same lock file the writers use. It is never unlocked by hand: the lock goes
        // when the process ends, which is after the new contents are in place.
        int fd = open((path() + "/.control.ini.lock").c_str(), O_RDWR | O_CREAT, 0600);
        if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
        // As a writer in the middle of its change: it has read the file
        // and replaces it a little later.
        if (write(ready[1], "x", 1) != 1) _exit(1);
        // Gives the parent time to reach the lock while it is still held.
        usleep(300 * 1000);
        std::string path = std::string(getenv("DUD_WINDIR")) + "/control.ini";
        int out = open(path.c_str(), O_WRONLY | O_TRUNC);
        // Three lines of four bytes each make the 12. The added h=1 is what the waiting writer
        // must not lose.
        if (out < 0 || write(out, "[s]\nk=1\nh=1\n", 12) != 12) _exit(1);
        close(out);
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(WritePrivateProfileString("s", "w", "1", "control.ini"), TRUE);
    ASSERT_TRUE(WIFEXITED(WaitFor(holder)));
    // h=1 can be here only if the waiting writer read the file after it got the lock; contents
    // read earlier would have put back a file without it.
    EXPECT_EQ(readIni(), "[s]\nk=1\nh=1\nw=1\n");
    close(ready[0]);
    close(ready[1]);
}

TEST_F(ProfileTransactionTest, FailedTransactionChangesNothing) {
    const std::string before = "[s]\r\nk=1\r\n[ScreenSaver]\r\nPassword=XY";
    for (auto fault : {platform::ProfileFault::CreateTemp, platform::ProfileFault::Write,
                       platform::ProfileFault::Sync, platform::ProfileFault::Rename}) {
        writeIni(before);
        platform::SetProfileFault(fault);
        testing::internal::CaptureStderr();
        // Two changes and the deletion of an absent section fail together, and the message below
        // still comes once for the whole transaction and not once per change.
        EXPECT_FALSE(commit({{"s", "k", "2"}, {"s", "j", "3"}, {"t", nullptr, nullptr}}));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(readIni(), before) << static_cast<int>(fault);
        EXPECT_EQ(Entries(path()).size(), 1u) << static_cast<int>(fault);
        // One line that says which file was not written.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(iniPath()), std::string::npos) << err;
    }
}

} // namespace

namespace {

// The platform calls around a run of writes: only writes to the file named
// at the start wait for the commit.
TEST_F(ProfileTransactionTest, PlatformCallsQueueTheWritesToTheirFile) {
    writeIni("[s]\nk=1\n");
    const std::string other = path() + "/other.ini";
    // Without a begin there is nothing to commit, and the answer is FALSE.
    EXPECT_EQ(CommitProfileTransaction(), FALSE);
    ASSERT_EQ(BeginProfileTransaction("control.ini"), TRUE);
    EXPECT_EQ(BeginProfileTransaction("control.ini"), FALSE) << "one at a time";
    // The full path and the bare name lead to the same file, so both writes are queued.
    EXPECT_EQ(WritePrivateProfileString("s", "k", "2", iniPath().c_str()), TRUE);
    EXPECT_EQ(WritePrivateProfileString("s", "j", "3", "control.ini"), TRUE);
    // A bad text is refused when it is handed over, not at the commit, and the queue goes on
    // without it.
    EXPECT_EQ(WritePrivateProfileString("s", "j", "bad\n", "control.ini"), FALSE);
    EXPECT_EQ(WritePrivateProfileString("o", "x", "1", other.c_str()), TRUE);
    EXPECT_EQ(readIni(), "[s]\nk=1\n") << "nothing is written before the commit";
    EXPECT_EQ(GetPrivateProfileInt("o", "x", 0, other.c_str()), 1u) << "another file is not held";
    // The one replace so far is that of other.ini, which was written at once.
    EXPECT_EQ(g_replaces, 1);
    EXPECT_EQ(CommitProfileTransaction(), TRUE);
    EXPECT_EQ(readIni(), "[s]\nk=2\nj=3\n");
    // Both queued changes went out in one replace, which makes two in all.
    EXPECT_EQ(g_replaces, 2);
    EXPECT_EQ(WritePrivateProfileString("s", "k", "4", "control.ini"), TRUE);
    EXPECT_EQ(readIni(), "[s]\nk=4\nj=3\n") << "after the commit, writes are made at once";
}

} // namespace
