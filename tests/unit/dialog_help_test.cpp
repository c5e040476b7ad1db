// WinHelp opens our viewer on a topic of our help file and closes it again.
#include "platform/backend/headless/headless.h"
#include "platform/core/window.h"
#include "platform/help/help_file.h"
#include "platform/platform.h"
#include "tests/unit/temp_windir.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int CountViewers() {
    int n = 0;
    for (HWND h : platform::TopLevelOrder())
        if (platform::Window* w = platform::FindWindowRecord(h);
            w && w->className == "DudHelpViewer")
            ++n;
    return n;
}

// A fresh headless platform and a plain window to ask for help from.
HWND OpenHelpOpener() {
    platform::UseHeadless(800, 600);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "HelpOpener";
    RegisterClass(&wc);
    return CreateWindowEx(0, "HelpOpener", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0,
                          nullptr);
}

TEST(DialogHelp, OpensTheTopicAndQuitClosesIt) {
    HWND opener = OpenHelpOpener();
    EXPECT_FALSE(WinHelp(opener, "control.hlp", HELP_CONTEXT, 9001));
    EXPECT_FALSE(WinHelp(opener, "no-such-file.hlp", HELP_CONTEXT, 9000));
    EXPECT_EQ(CountViewers(), 0);
    EXPECT_TRUE(WinHelp(opener, "control.hlp", HELP_CONTEXT, 9000));
    EXPECT_EQ(CountViewers(), 1);
    EXPECT_TRUE(WinHelp(opener, "control.hlp", HELP_CONTEXT, 9000)); // reuses, never stacks
    EXPECT_EQ(CountViewers(), 1);
    WinHelp(opener, "control.hlp", HELP_QUIT, 0);
    EXPECT_EQ(CountViewers(), 0);
}

TEST(DialogHelp, TopicParsingAndFileNamesWithoutPaths) {
    std::string file = "# c\n@topic 1 One\nfirst\nline\n\nsecond\n@topic 9000 Two\nx\n";
    auto one = platform::FindHelpTopic(file, 1);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->title, "One");
    EXPECT_EQ(one->text, "first line\n\nsecond");
    EXPECT_FALSE(platform::FindHelpTopic(file, 2).has_value());
    // A path in the name is cut to the file's own name.
    EXPECT_EQ(platform::FindHelpFile("../../etc/control.hlp"),
              platform::FindHelpFile("control.hlp"));
    EXPECT_TRUE(platform::FindHelpFile("..").empty());
}

// A help file that is missing or cannot be read leaves the viewer closed,
// as before, and says why in one line naming the file or the places tried.
TEST(DialogHelp, AHelpFileThatCannotBeReadIsSaidInOneLine) {
    HWND opener = OpenHelpOpener();
    test_support::TempWindir windir("dud-help");
    // Found in the settings directory first; a regular file whose reading
    // fails part way, even for root.
    std::filesystem::create_symlink("/proc/self/mem", windir.path() + "/control.hlp");
    struct Case {
        const char* name;
        std::string says;
    };
    const Case cases[] = {
        {"control.hlp", "dud: cannot read help file " + windir.path() + "/control.hlp: "},
        {"missing.hlp", "dud: help file missing.hlp not found (looked in " + windir.path() + ":"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(WinHelp(opener, c.name, HELP_CONTEXT, 9000));
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.rfind(c.says, 0), 0u) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
        EXPECT_EQ(CountViewers(), 0);
    }
}

// The reader takes only a regular file within the cap: a sparse giant, a
// pipe swapped in for the file (no writer: a plain open would wait for one
// for ever) and a device are refused at once, from what the descriptor says.
TEST(DialogHelp, TheReaderTakesOnlyARegularFileWithinItsCap) {
    test_support::TempDir dir("dud-help-reader");
    const std::string file = dir.path() + "/control.hlp";
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* why; // null: read whole
        std::size_t size;
    };
    auto sized = [&](off_t size) {
        return [&, size] {
            int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(ftruncate(fd, size), 0); // sparse: no disk taken
            close(fd);
        };
    };
    const Case cases[] = {
        {"at the cap", sized(platform::kMaxHelpFileBytes), nullptr, platform::kMaxHelpFileBytes},
        {"one byte over", sized(platform::kMaxHelpFileBytes + 1), "it is larger than 1 MiB", 0},
        {"3 GiB sparse", sized(off_t{3} << 30), "it is larger than 1 MiB", 0},
        {"fifo", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, "it is not a regular file", 0},
        {"device", [&] { std::filesystem::create_symlink("/dev/zero", file); },
         "it is not a regular file", 0},
        {"directory", [&] { std::filesystem::create_directory(file); }, "it is not a regular file",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(file);
        c.make();
        std::string text = "untouched", why;
        bool read = platform::ReadHelpFile(file, &text, &why);
        EXPECT_EQ(read, c.why == nullptr) << why;
        if (c.why) {
            EXPECT_EQ(why, c.why);
            EXPECT_EQ(text, "untouched");
        } else {
            EXPECT_EQ(text.size(), c.size);
        }
    }
}

} // namespace
