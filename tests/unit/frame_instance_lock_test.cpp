/*
 * Checks that a lock file named from user and display admits one holder at a time, and that links,
 * directories and files of other users are refused in its place. The fixture works on paths in a
 * temporary directory and keeps each descriptor it wins open until the test ends, because an open
 * descriptor is what holds the lock. Where the process-wide calls or a crash are concerned, the
 * tests fork children and use pipes to fix the order of events. Those children use the user's real
 * lock directory, so they need display names of their own and the lock files removed afterwards.
 * The last tests cover how a display gets its one canonical name, which decides whether two
 * processes compete for the same lock.
 */
#include "platform/process/instance_lock.h"
#include "temp_windir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using platform::InstanceLockState;

namespace {

// Sets a variable for the length of a scope, or unsets it when value is nullptr, and puts the
// earlier state back at the end. Nested objects for one variable unwind correctly because they are
// destroyed in reverse order.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before any change, since the pointer from getenv may not survive
        // setenv or unsetenv.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // An empty optional means the variable did not exist, which differs from a variable set to
        // an empty string; each is restored as it was.
        if (old_) {
            setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }

  private:
    std::string name_;
    std::optional<std::string> old_;
};

class FrameInstanceLockTest : public ::testing::Test {
  protected:
    // The lock path lies in this test's own directory, so direct tries on it cannot meet a lock
    // that a running program holds.
    void SetUp() override { path_ = platform::InstanceLockPath(dir_.path(), geteuid(), ":0"); }
    void TearDown() override {
        // Closing gives up the locks. TearDown runs before the members are destroyed, so no
        // descriptor is still open when dir_ goes.
        for (int fd : fds_)
            close(fd);
    }
    // Tries the lock once and, on success, leaves the descriptor open in fds_, so the lock stays
    // held for the rest of the test. On any other state the descriptor must still be -1, meaning
    // the caller has nothing to close.
    InstanceLockState Take(const std::string& path) {
        int fd = -1;
        InstanceLockState s = platform::TryInstanceLock(path, &fd);
        if (s == InstanceLockState::Acquired) {
            EXPECT_GE(fd, 0);
            fds_.push_back(fd);
        } else {
            EXPECT_EQ(fd, -1);
        }
        return s;
    }
    test_support::TempDir dir_{"dud-lock-test"};
    std::string path_;
    std::vector<int> fds_;
};

} // namespace

// The expected paths show the rules: trailing slashes of the directory collapse to one separator,
// ':' and '/' in the display become '_', and an empty display becomes "none". So "host.example:10"
// gives "host.example_10".
TEST(FrameInstanceLockPathTest, NamesUserAndDisplayWithSafeCharacters) {
    struct Case {
        const char* dir;
        unsigned uid;
        const char* display;
        const char* expected;
    } cases[] = {
        {"/run/user/1000", 1000, ":0", "/run/user/1000/dud-1000-_0.lock"},
        {"/tmp/", 42, "wayland-0", "/tmp/dud-42-wayland-0.lock"},
        {"/tmp//", 7, "host.example:10", "/tmp/dud-7-host.example_10.lock"},
        // A display name cannot climb out of the directory.
        {"/tmp", 7, "../../etc/passwd", "/tmp/dud-7-.._.._etc_passwd.lock"},
        {"/tmp", 7, "", "/tmp/dud-7-none.lock"},
        {"/", 0, "x", "/dud-0-x.lock"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::InstanceLockPath(c.dir, c.uid, c.display), c.expected) << c.display;
    }
    // The display part is cut to 64 characters, so 500 letters still give a usable file name.
    std::string longName(500, 'a');
    std::string p = platform::InstanceLockPath("/tmp", 1, longName);
    EXPECT_EQ(p, "/tmp/dud-1-" + std::string(64, 'a') + ".lock");
}

TEST_F(FrameInstanceLockTest, SecondTakerSeesItHeldUntilTheFirstLetsGo) {
    // Taken directly and not through Take, because this descriptor has to be closed in the middle
    // of the test.
    int first = -1;
    ASSERT_EQ(platform::TryInstanceLock(path_, &first), InstanceLockState::Acquired);
    EXPECT_EQ(Take(path_), InstanceLockState::HeldByAnother);
    // The second refusal shows that a failed try does not disturb the holder. Both tries come from
    // the holder's own process, so the lock must exclude by open file and not by process.
    EXPECT_EQ(Take(path_), InstanceLockState::HeldByAnother);
    close(first);
    EXPECT_EQ(Take(path_), InstanceLockState::Acquired);
    // Another display of the same user is not affected.
    EXPECT_EQ(Take(platform::InstanceLockPath(dir_.path(), geteuid(), ":1")),
              InstanceLockState::Acquired);
}

TEST_F(FrameInstanceLockTest, NewLockFileIsPrivateToItsOwner) {
    ASSERT_EQ(Take(path_), InstanceLockState::Acquired);
    struct stat st {};
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, geteuid());
}

TEST_F(FrameInstanceLockTest, LinksAndDirectoriesAreNotUsed) {
    std::string target = dir_.path() + "/victim";
    // The link dangles on purpose: an open that followed it with O_CREAT would create the target,
    // which the lstat below would then find.
    ASSERT_EQ(symlink(target.c_str(), path_.c_str()), 0);
    EXPECT_EQ(Take(path_), InstanceLockState::Unavailable);
    struct stat st {};
    EXPECT_NE(lstat(target.c_str(), &st), 0) << "the link's target was created";

    std::string asDir = platform::InstanceLockPath(dir_.path(), geteuid(), ":5");
    ASSERT_EQ(mkdir(asDir.c_str(), 0700), 0);
    EXPECT_EQ(Take(asDir), InstanceLockState::Unavailable);

    // Missing parent directories are not created; the lock is simply unavailable.
    EXPECT_EQ(Take(dir_.path() + "/missing/dir/x.lock"), InstanceLockState::Unavailable);
}

TEST_F(FrameInstanceLockTest, FileOfAnotherUserIsNotUsed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to hand a file to another user";
    int fd = open(path_.c_str(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(fd, 0);
    // The test runs as root here, whom file permissions alone would not stop, so the refusal has
    // to come from looking at the owner.
    ASSERT_EQ(fchown(fd, 65534, 65534), 0);
    close(fd);
    EXPECT_EQ(Take(path_), InstanceLockState::Unavailable);
}

TEST_F(FrameInstanceLockTest, LockOfAKilledProcessIsFreeAgain) {
    // The child writes one byte once it has tried the lock, so the parent does not look too early.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int fd = -1;
        char ok = platform::TryInstanceLock(path_, &fd) == InstanceLockState::Acquired ? 'y' : 'n';
        if (write(ready[1], &ok, 1) != 1) _exit(2);
        for (;;)
            pause();
    }
    // With the parent's write end closed, a child that dies without writing makes the read return
    // 0 instead of blocking forever.
    close(ready[1]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    EXPECT_EQ(ok, 'y');
    EXPECT_EQ(Take(path_), InstanceLockState::HeldByAnother);

    // A crash: the process gets no chance to clean up, the file stays.
    kill(child, SIGKILL);
    int status = 0;
    // Waiting matters before the lock is tried again: the kernel closes the killed child's
    // descriptors as it exits, and only then is the lock free.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    struct stat st {};
    // The file outlives its holder, so its existence alone must not count as a held lock.
    EXPECT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(Take(path_), InstanceLockState::Acquired);
}

// Runs AnotherInstanceRuns in a child of its own (the answer is kept for the
// process's life), with the given XDG_RUNTIME_DIR (nullptr unsets it), which
// must not change where the lock is. With a hold pipe the child says when it
// has asked, then keeps whatever it took until the parent closes the pipe.
// Its exit code is 1 when another instance ran, 0 when not.
pid_t AskInChild(const char* runtimeDir, const std::string& display, int readyFd = -1,
                 int releaseFd = -1, int parentsEnd = -1) {
    pid_t child = fork();
    if (child == 0) {
        // The fork copied the parent's write end of the hold pipe. If the child kept it open, its
        // own read below would never see the end of the pipe.
        if (parentsEnd >= 0) close(parentsEnd);
        if (runtimeDir) {
            setenv("XDG_RUNTIME_DIR", runtimeDir, 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
        bool another = platform::AnotherInstanceRuns(display);
        // Asked again, the answer stays: the lock is held, not retaken.
        if (platform::AnotherInstanceRuns(display) != another) _exit(3);
        // Codes 3 and 4 lie outside the two answers, so a broken child cannot pass for either.
        if (readyFd >= 0 && write(readyFd, "r", 1) != 1) _exit(4);
        if (releaseFd >= 0) {
            char c;
            // Nothing is ever sent; read blocks until the last write end closes and then returns
            // 0.
            while (read(releaseFd, &c, 1) > 0) {
            }
        }
        // _exit skips destructors, so the child's copies of the parent's objects, such as
        // LockFilesGone, do not delete files the parent still uses.
        _exit(another ? 1 : 0);
    }
    return child;
}

// A display name of this test process's own: the lock directory is the
// user's real one, shared with savers that may run meanwhile.
std::string OwnDisplay(const char* tag) {
    // The pid must be taken in the parent, before any fork, so that all children compete for the
    // same name.
    return "lock-test-" + std::to_string(getpid()) + "-" + tag;
}

// Removes the lock files of the given display names when it goes.
class LockFilesGone {
  public:
    explicit LockFilesGone(std::vector<std::string> displays) : displays_(std::move(displays)) {}
    ~LockFilesGone() {
        std::string dir = platform::InstanceLockDirectory();
        for (const std::string& d : displays_)
            unlink(platform::InstanceLockPath(dir, geteuid(), d).c_str());
    }

  private:
    std::vector<std::string> displays_;
};

// Waits for the child and reaps it. A child ended by a signal gives -1, which matches no expected
// code.
int ExitCodeOf(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(FrameInstanceLockTest, SecondProcessOnTheSameDisplaySeesTheFirstWhateverItsEnvironment) {
    const std::string seven = OwnDisplay("7"), eight = OwnDisplay("8");
    LockFilesGone gone({seven, eight});
    test_support::TempDir otherRuntime("dud-lock-runtime");
    int ready[2], hold[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(hold), 0);
    // The first child gets hold[1] only to close it; it reports on ready and then keeps its lock
    // while the others ask.
    pid_t first = AskInChild(dir_.path().c_str(), seven, ready[1], hold[0], hold[1]);
    ASSERT_GT(first, 0);
    close(ready[1]);
    close(hold[0]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    const char* runtimes[] = {dir_.path().c_str(), otherRuntime.path().c_str(), nullptr};
    for (const char* runtime : runtimes) {
        EXPECT_EQ(ExitCodeOf(AskInChild(runtime, seven)), 1)
            << "same user, same display, XDG_RUNTIME_DIR " << (runtime ? runtime : "unset");
        // This gives 0 in every round because each child's lock on the other display ends with
        // that child.
        EXPECT_EQ(ExitCodeOf(AskInChild(runtime, eight)), 0) << "another display";
    }
    close(hold[1]);
    EXPECT_EQ(ExitCodeOf(first), 0);
    // Once the first has ended the display is free again.
    EXPECT_EQ(ExitCodeOf(AskInChild(nullptr, seven)), 0);
}

TEST_F(FrameInstanceLockTest, DirectoryIsTheLoginRuntimeDirWhenPrivateElseOneOfOurOwn) {
    // <run>/<uid> is used only when it is ours and 0700; else a directory
    // of our own under the fallback parent, made 0700. XDG_RUNTIME_DIR has
    // no say.
    test_support::TempDir run("dud-lock-run");
    test_support::TempDir parent("dud-lock-parent");
    const std::string uid = std::to_string(geteuid());
    const std::string mine = run.path() + "/" + uid;
    const std::string own = parent.path() + "/dud-" + uid;
    // The variable points to a third directory, so a result taken from it would equal neither mine
    // nor own.
    ScopedEnv env("XDG_RUNTIME_DIR", dir_.path().c_str());
    struct Case {
        const char* label;
        void (*make)(const std::string& path);
        bool used;
    } cases[] = {
        {"missing", [](const std::string&) {}, false},
        {"open to others",
         [](const std::string& p) {
             ASSERT_EQ(mkdir(p.c_str(), 0755), 0);
             // mkdir's mode is reduced by the umask; under 077 the directory would come out as
             // 0700 and count as private. chmod sets the bits exactly.
             ASSERT_EQ(chmod(p.c_str(), 0755), 0);
         },
         false},
        {"a plain file",
         [](const std::string& p) {
             int fd = open(p.c_str(), O_CREAT | O_WRONLY, 0600);
             ASSERT_GE(fd, 0);
             close(fd);
         },
         false},
        {"private", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.make(mine);
        std::string why;
        EXPECT_EQ(platform::InstanceLockDirectory(&why, run.path(), parent.path()),
                  c.used ? mine : own)
            << why;
        if (!c.used) {
            struct stat st {};
            ASSERT_EQ(lstat(own.c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_mode & 07777, 0700u);
        }
        // Clears the way for the next case: rmdir fails on the plain file, which unlink then
        // removes. The fallback directory stays, so later cases also cover finding it already
        // made.
        if (rmdir(mine.c_str()) != 0) unlink(mine.c_str());
    }
}

TEST_F(FrameInstanceLockTest, FallbackDirectoryPlantedOrOpenIsRefused) {
    // In a shared parent such as /tmp another user may have made the
    // directory first, or put a link there: no lock is taken in it.
    const std::string own = "dud-" + std::to_string(geteuid());
    struct Case {
        const char* label;
        void (*plant)(const std::string& path, const std::string& elsewhere);
    } cases[] = {
        {"a link to a private directory",
         [](const std::string& p, const std::string& e) {
             // The target itself is ours and 0700, so the link is the only reason left to refuse.
             ASSERT_EQ(mkdir(e.c_str(), 0700), 0);
             ASSERT_EQ(symlink(e.c_str(), p.c_str()), 0);
         }},
        {"a dangling link",
         [](const std::string& p, const std::string& e) {
             ASSERT_EQ(symlink(e.c_str(), p.c_str()), 0);
         }},
        {"open to others",
         [](const std::string& p, const std::string&) {
             ASSERT_EQ(mkdir(p.c_str(), 0700), 0);
             ASSERT_EQ(chmod(p.c_str(), 0777), 0);
         }},
        {"a plain file",
         [](const std::string& p, const std::string&) {
             int fd = open(p.c_str(), O_CREAT | O_WRONLY, 0600);
             ASSERT_GE(fd, 0);
             close(fd);
         }},
        {"another user's",
         [](const std::string& p, const std::string&) {
             // The skip returns from this lambda only, and the test stays marked as skipped. The
             // loop would pass over any case listed after this one, so it has to remain last.
             if (geteuid() != 0) GTEST_SKIP() << "needs root to hand a directory to another user";
             ASSERT_EQ(mkdir(p.c_str(), 0700), 0);
             ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a new parent, so nothing planted earlier is in the way.
        test_support::TempDir parent("dud-lock-parent");
        const std::string path = parent.path() + "/" + own;
        c.plant(path, parent.path() + "/elsewhere");
        if (::testing::Test::IsSkipped()) continue;
        std::string why;
        // The run directory does not exist, which forces the choice onto the planted fallback. An
        // empty result is the refusal, and the reason must name the path.
        EXPECT_EQ(platform::InstanceLockDirectory(&why, parent.path() + "/no-run", parent.path()),
                  "");
        EXPECT_NE(why.find(path), std::string::npos) << why;
        struct stat st {};
        EXPECT_NE(stat((parent.path() + "/elsewhere/x").c_str(), &st), 0);
    }
}

TEST_F(FrameInstanceLockTest, ALinkAtTheLockPathMeansNoLockNotAFreeDisplay) {
    // The saver refuses to start on Unavailable; the link's target is never
    // created or written.
    const std::string display = OwnDisplay("9");
    LockFilesGone gone({display});
    std::string lock =
        platform::InstanceLockPath(platform::InstanceLockDirectory(), geteuid(), display);
    std::string target = dir_.path() + "/target";
    ASSERT_EQ(symlink(target.c_str(), lock.c_str()), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string why;
        auto state = platform::TakeInstanceLock(display, &why);
        // Exit code 0 needs both the Unavailable state and a reason that names the lock path.
        _exit(state == InstanceLockState::Unavailable && why.find(lock) != std::string::npos ? 0
                                                                                             : 1);
    }
    EXPECT_EQ(ExitCodeOf(child), 0);
    struct stat st {};
    EXPECT_NE(lstat(target.c_str(), &st), 0);
}

TEST(FrameInstanceLockDisplayTest, EverySpellingOfALocalDisplayIsOneName) {
    struct Case {
        const char* display;
        const char* expected;
    } cases[] = {
        {":0", ":0"},
        {":0.0", ":0"},
        {":00.1", ":0"},
        {"unix:3", ":3"},
        {"unix:3.0", ":3"},
        {"unix/:3", ":3"},
        {"localhost:3", ":3"},
        {"tcp/localhost:3.1", ":3"},
        {"127.0.0.1:3", ":3"},
        {"::1:3", ":3"},
        {"Box:3", ":3"}, // this machine's own name, in any case
        {"box.example:3", "box.example:3"},
        {"Host.Example:1.2", "host.example:1"},
        {"tcp/host.example:1", "host.example:1"},
        {"/tmp/launch-x/org.x:0", "/tmp/launch-x/org.x:0"},
        {"no-colon", "no-colon"},
        {":x", ":x"},
    };
    // The machine's name is passed in as "box", so the results do not depend on the host.
    // "tcp/localhost:3.1" loses protocol, local host and screen and becomes ":3"; a remote host
    // keeps its name in lower case, and text without a display number stays as it is.
    for (const Case& c : cases)
        EXPECT_EQ(platform::CanonicalXDisplay(c.display, "box"), c.expected) << c.display;
}

TEST(FrameInstanceLockDisplayTest, DisplayComesFromXElseTheWaylandSocketElseTheBackend) {
    test_support::TempDir runtime("dud-lock-wayland");
    std::string socket = runtime.path() + "/wayland-7";
    // A plain file is enough to stand for the socket here, since nothing connects to it.
    int fd = open(socket.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    ScopedEnv r("XDG_RUNTIME_DIR", runtime.path().c_str());
    std::string named;
    {
        ScopedEnv d("DISPLAY", nullptr);
        ScopedEnv w("WAYLAND_DISPLAY", "wayland-7");
        // The exact name is learned from this call and not spelled out; the table then requires
        // the short name and the full path to give the same one. DISPLAY has to be unset, as it
        // would win. The block restores both variables before the table runs.
        named = platform::CurrentDisplayName("sdl");
    }
    EXPECT_EQ(named.rfind("wayland-", 0), 0u) << named;
    struct Case {
        const char* display;
        const char* wayland;
        std::string expected;
    } cases[] = {
        {":3", "wayland-0", ":3"},
        {"unix:3.0", nullptr, ":3"},
        {nullptr, "wayland-7", named},
        {"", socket.c_str(), named}, // the same socket by its full path
        {nullptr, "wayland-absent", "wayland-absent"},
        {nullptr, nullptr, "sdl"},
    };
    for (const Case& c : cases) {
        ScopedEnv d("DISPLAY", c.display);
        ScopedEnv w("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(platform::CurrentDisplayName("sdl"), c.expected)
            << (c.display ? c.display : "(unset)") << " " << (c.wayland ? c.wayland : "(unset)");
    }
}
