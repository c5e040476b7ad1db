// WinHelp opens our viewer on a topic of our help file and closes it again.
#include "platform/backend/headless.h"
#include "platform/core/window.h"
#include "platform/help/help_file.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

namespace {

int CountViewers() {
    int n = 0;
    for (HWND h : platform::TopLevelOrder())
        if (platform::Window* w = platform::FindWindowRecord(h);
            w && w->className == "DudHelpViewer")
            ++n;
    return n;
}

TEST(DialogHelp, OpensTheTopicAndQuitClosesIt) {
    platform::UseHeadless(800, 600);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "HelpOpener";
    RegisterClass(&wc);
    HWND opener =
        CreateWindowEx(0, "HelpOpener", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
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

} // namespace
