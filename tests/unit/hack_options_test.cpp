// dud-hack's command line: a table of lines it takes and what they mean, a
// table of lines it refuses and the option each refusal names, and the
// choice of where to draw.
#include "hack/hack_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One accepted line and the options it must leave. Rows are filled by position, so the order of
// the members is part of the table: a row that wants root must first write out a windowId, as in
// {}, 0, true. Members a row leaves off keep the defaults below, which are what a line without
// those options must give.
struct GoodLine {
    // Becomes the end of the test's name through the lambda given with the table, so it must be
    // unique there and hold only letters, digits and underscores.
    const char* name;
    // The words after the program's name: parsing starts at the first element, and an empty list
    // is a valid line.
    std::vector<const char*> args;
    // Settings a row does not name keep the record's own defaults, so each row also checks that
    // its options leave the other settings alone.
    SaverSettingsOverrideRecord overrides;
    // 0 means that no window was given. It cannot be mistaken for a real choice, as the parser
    // refuses an ID of 0.
    unsigned long windowId = 0;
    bool root = false;
    HackOptions::Action action = HackOptions::Action::Run;
    const char* display = "";
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GoodLine. Without it a failing row would be described by the raw bytes of the struct.
void PrintTo(const GoodLine& line, std::ostream* os) {
    *os << line.name;
}

class HackGoodLine : public ::testing::TestWithParam<GoodLine> {};

TEST_P(HackGoodLine, MeansWhatItSays) {
    const GoodLine& line = GetParam();
    HackOptions o;
    std::string error;
    // Stops here on a refusal, since the comparisons below mean something only for a line that was
    // taken; the parser's own message is shown instead.
    ASSERT_TRUE(ParseHackOptions(static_cast<int>(line.args.size()), line.args.data(), &o, &error))
        << error;
    EXPECT_EQ(o.action, line.action);
    EXPECT_EQ(o.windowId, line.windowId);
    EXPECT_EQ(o.root, line.root);
    EXPECT_EQ(o.display, line.display);
    const SaverSettingsOverrideRecord& a = o.overrides;
    const SaverSettingsOverrideRecord& b = line.overrides;
    // The records are compared setting by setting, so a setting added to the record goes unchecked
    // until it gets a line here.
    EXPECT_EQ(a.Beziers, b.Beziers);
    EXPECT_EQ(a.Symetry, b.Symetry);
    EXPECT_EQ(a.TailLength, b.TailLength);
    EXPECT_EQ(a.PenWidth, b.PenWidth);
    EXPECT_EQ(a.Tweak, b.Tweak);
    EXPECT_EQ(a.Effect, b.Effect);
    EXPECT_EQ(a.Shifted, b.Shifted);
}

// Repeated options show that the last one holds: EffectNames ends on coarse and so expects 3.
// Window IDs are read in either base, 4194305 being 0x400001. Help wins over version even when it
// comes second. In the host option rows the values matter as much as the names: if the 20000 after
// -delay were not taken along with it, it would be read as a bare word, which is refused.
INSTANTIATE_TEST_SUITE_P(
    Lines, HackGoodLine,
    ::testing::Values(
        GoodLine{"Nothing", {}, {}},
        GoodLine{"SingleDashValueAfter", {"-beziers", "5"}, {.Beziers = 5}},
        GoodLine{"DoubleDashEquals", {"--beziers=5"}, {.Beziers = 5}},
        GoodLine{"SingleDashEquals", {"-beziers=5"}, {.Beziers = 5}},
        GoodLine{"EveryNumber",
                 {"-symmetry", "32", "--trail-length", "1", "-pen-width=0", "--palette-duration",
                  "1000"},
                 {.Symetry = 32, .TailLength = 1, .PenWidth = 0, .Tweak = 1000}},
        // Out of range is the saver's clamp to settle; past 16 bits and below
        // zero are pinned to its ends first.
        GoodLine{"AboveSixteenBits", {"-beziers", "99999999999999999999"}, {.Beziers = 65535}},
        GoodLine{"Negative", {"-pen-width", "-3"}, {.PenWidth = 0}},
        GoodLine{"PlusAndLeadingZeros", {"-beziers", "+007"}, {.Beziers = 7}},
        GoodLine{"LastOneWins", {"-beziers", "3", "-beziers", "4"}, {.Beziers = 4}},
        GoodLine{"EffectNames",
                 {"-effect", "ramp", "-effect", "fade", "-effect", "smooth", "-effect", "coarse"},
                 {.Effect = 3}},
        GoodLine{"EffectAnyCase", {"--effect=RanDom"}, {.Effect = 4}},
        GoodLine{"EffectRamp", {"-effect", "Ramp"}, {.Effect = 0}},
        GoodLine{"Shifted", {"-shifted"}, {.Shifted = 1}},
        GoodLine{"NoShiftedAfterShifted", {"-shifted", "--no-shifted"}, {.Shifted = 0}},
        GoodLine{"WindowIdHex", {"-window-id", "0x400001"}, {}, 0x400001},
        GoodLine{"WindowIdDecimal", {"--window-id", "4194305"}, {}, 0x400001},
        GoodLine{"WindowIdUpperHexEquals", {"-window-id=0X1F"}, {}, 0x1F},
        GoodLine{"WindowIdLargest", {"-window-id", "0xffffffff"}, {}, 0xFFFFFFFFul},
        GoodLine{"Root", {"-root"}, {}, 0, true},
        GoodLine{"DoubleDashRoot", {"--root", "-beziers", "2"}, {.Beziers = 2}, 0, true},
        // Every hack's options: those that fit change where it draws, the
        // others nothing, with or without their values.
        GoodLine{"HostOptionsWithoutEffect",
                 {"-mono",       "-install", "-noinstall", "-visual",      "TrueColor",
                  "--fps",       "-no-fps",  "-pair",      "-delay",       "20000",
                  "--fg=red",    "-bg",      "black",      "-foreground",  "#fff",
                  "-background", "0",        "-geometry",  "640x480+0+0",  "-name",
                  "x",           "-xrm",     "a: b",       "-synchronize", "-sync"},
                 {}},
        GoodLine{
            "HostOptionsAmongSettings", {"-delay", "0", "-beziers", "6", "-fps"}, {.Beziers = 6}},
        GoodLine{"WindowUndoesRoot", {"-root", "-window"}, {}, 0, false},
        GoodLine{"RootAfterWindow", {"-window", "--root"}, {}, 0, true},
        GoodLine{"WindowBesideWindowId", {"-window", "-window-id", "7"}, {}, 7},
        GoodLine{"Display", {"-display", ":3"}, {}, 0, false, HackOptions::Action::Run, ":3"},
        GoodLine{"DisplayEquals",
                 {"--display=host:0.1"},
                 {},
                 0,
                 false,
                 HackOptions::Action::Run,
                 "host:0.1"},
        GoodLine{"Help", {"--help"}, {}, 0, false, HackOptions::Action::Help},
        GoodLine{"HelpOneDash", {"-help"}, {}, 0, false, HackOptions::Action::Help},
        GoodLine{"HelpShort", {"-h"}, {}, 0, false, HackOptions::Action::Help},
        GoodLine{"Version", {"--version"}, {}, 0, false, HackOptions::Action::Version},
        GoodLine{
            "HelpBeforeVersion", {"--version", "--help"}, {}, 0, false, HackOptions::Action::Help}),
    [](const auto& p) { return std::string(p.param.name); });

// One refused line. The name follows the same rules as in GoodLine, because it too ends up in the
// test's name.
struct BadLine {
    const char* name;
    std::vector<const char*> args;
    // Looked for as a substring, so a row that includes the quotation marks also requires the
    // message to quote the word, and one such as "-symmetry needs a value" fixes the reason too.
    const char* named; // what the one line must name
};

void PrintTo(const BadLine& line, std::ostream* os) {
    *os << line.name;
}

class HackBadLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(HackBadLine, IsRefusedWithOneLineNamingIt) {
    const BadLine& line = GetParam();
    HackOptions o;
    // A mark to be found again after the refusal. It is neither the default 0 nor a number used in
    // the table, so both resetting the options and storing half of a bad ID, such as the 12 of
    // 12abc, would show.
    o.windowId = 77;
    std::string error;
    // Only an expectation, so the message and the options are still checked when a line is wrongly
    // taken.
    EXPECT_FALSE(
        ParseHackOptions(static_cast<int>(line.args.size()), line.args.data(), &o, &error));
    EXPECT_NE(error.find(line.named), std::string::npos) << error;
    // The message carries no newline at all, not even at its end.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(o.windowId, 77u) << "a refused line must leave the options alone";
}

// Numbers out of range are treated differently by option: a pen width of -3 is pinned to 0, but a
// window ID of -5 is refused, as is 0x100000000, one more than the largest ID taken. Messages
// repeat the option with the dashes it was typed with, so -window=0x5 is answered with -window and
// --root=yes with --root. The short form of help exists with one dash only.
INSTANTIATE_TEST_SUITE_P(
    Lines, HackBadLine,
    ::testing::Values(BadLine{"Unknown", {"-bogus"}, "\"-bogus\""},
                      BadLine{"UnknownDoubleDash", {"--beziers-count=3"}, "--beziers-count"},
                      BadLine{"NamesAreCaseSensitive", {"-Beziers", "3"}, "-Beziers"},
                      BadLine{"BareWord", {"beziers"}, "\"beziers\""},
                      BadLine{"LoneDash", {"-"}, "\"-\""},
                      BadLine{"LoneDoubleDash", {"--"}, "\"--\""},
                      BadLine{"MissingValue", {"-symmetry"}, "-symmetry needs a value"},
                      BadLine{"EmptyValue", {"--trail-length="}, "--trail-length"},
                      BadLine{"Letters", {"-beziers", "abc"}, "\"abc\""},
                      BadLine{"TrailingJunk", {"-pen-width", "5x"}, "\"5x\""},
                      BadLine{"SignAlone", {"-beziers", "-"}, "-beziers"},
                      BadLine{"Fraction", {"-palette-duration", "1.5"}, "\"1.5\""},
                      BadLine{"UnknownEffect", {"-effect", "wobble"}, "\"wobble\""},
                      BadLine{"EffectByNumber", {"-effect", "2"}, "-effect"},
                      BadLine{"FlagWithValue", {"-shifted=1"}, "-shifted takes no value"},
                      BadLine{"RootWithValue", {"--root=yes"}, "--root takes no value"},
                      BadLine{"WindowIdZero", {"-window-id", "0"}, "\"0\""},
                      BadLine{"WindowIdBareHexPrefix", {"-window-id", "0x"}, "\"0x\""},
                      BadLine{"WindowIdPast32Bits", {"-window-id", "0x100000000"}, "0x100000000"},
                      BadLine{"WindowIdNegative", {"-window-id", "-5"}, "\"-5\""},
                      BadLine{"WindowIdJunk", {"-window-id", "12abc"}, "\"12abc\""},
                      BadLine{"WindowIdMissing", {"--window-id"}, "--window-id needs a value"},
                      BadLine{"ShortHelpHasOneDash", {"--h"}, "\"--h\""},
                      BadLine{"DisplayEmpty", {"--display="}, "--display"},
                      BadLine{"DisplayMissing", {"-display"}, "-display needs a value"},
                      BadLine{"IgnoredStillNeedsItsValue", {"-delay"}, "-delay needs a value"},
                      BadLine{"IgnoredFlagWithValue", {"-mono=1"}, "-mono takes no value"},
                      BadLine{"WindowWithValue", {"-window=0x5"}, "-window takes no value"},
                      // --help does not hide a bad line from the host that wrote it.
                      BadLine{"HelpThenUnknown", {"--help", "-bogus"}, "-bogus"}),
    [](const auto& p) { return std::string(p.param.name); });

// The order is the window ID option, then the variable, then root, then a window of the saver's
// own. With ID 5, root set and the variable at 0x10, the answer is window 5; take away the ID and
// it is 0x10; empty the variable as well and it is the root.
TEST(HackTarget, FirstThatAppliesWins) {
    struct Case {
        const char* name;
        unsigned long windowId;
        bool root;
        // The value of XSCREENSAVER_WINDOW, passed in by the caller so that the test does not
        // depend on the environment; null stands for unset.
        const char* variable;
        HackTarget::Kind kind;
        unsigned long window;
    };
    const Case cases[] = {
        {"nothing: a window of its own", 0, false, nullptr, HackTarget::Kind::OwnWindow, 0},
        {"-root", 0, true, nullptr, HackTarget::Kind::Root, 0},
        {"empty variable counts as unset", 0, true, "", HackTarget::Kind::Root, 0},
        {"variable over -root", 0, true, "0x10", HackTarget::Kind::GivenWindow, 0x10},
        {"variable in decimal", 0, false, "300", HackTarget::Kind::GivenWindow, 300},
        {"-window-id over the variable", 5, true, "0x10", HackTarget::Kind::GivenWindow, 5},
        {"-window-id leaves a bad variable unread", 5, false, "junk", HackTarget::Kind::GivenWindow,
         5},
    };
    for (const Case& c : cases) {
        // Filled in directly instead of parsed, so these cases do not depend on the command line's
        // parser.
        HackOptions o;
        o.windowId = c.windowId;
        o.root = c.root;
        HackTarget t;
        std::string error;
        // A refusal here ends the whole test, not just this case, so the cases after it do not
        // run.
        ASSERT_TRUE(ChooseHackTarget(o, c.variable, &t, &error)) << c.name << ": " << error;
        EXPECT_EQ(t.kind, c.kind) << c.name;
        EXPECT_EQ(t.window, c.window) << c.name;
    }
}

// With default options nothing outranks the variable, so its value must be read. The last value
// needs 33 bits, one more than a window ID may have. The message has to name the variable, since
// the bad value is not on the command line.
TEST(HackTarget, BadVariableIsRefusedNamingIt) {
    for (const char* value : {"junk", "0", "0x", "-1", "0x1ffffffff"}) {
        HackOptions o;
        HackTarget t;
        std::string error;
        EXPECT_FALSE(ChooseHackTarget(o, value, &t, &error)) << value;
        EXPECT_NE(error.find("XSCREENSAVER_WINDOW"), std::string::npos) << error;
    }
}

// The answer has two parts: false with an empty error means drawing on X11, while false with a
// message means that the wish cannot be met. A socket decides for Wayland even over root; a
// display name does so only for a window of the saver's own, and only when no X display was asked
// for. Wallpaper never falls back to X11: it is refused with a message instead.
TEST(HackTarget, WaylandIsChosenWhereNoXWindowIsWanted) {
    using K = HackTarget::Kind;
    struct Case {
        const char* name;
        K kind;
        bool wallpaper;
        const char* xDisplay; // -display
        const char* display;  // WAYLAND_DISPLAY
        const char* socket;   // WAYLAND_SOCKET
        bool wayland;
        const char* error; // part of the one line, null for none
    };
    const Case cases[] = {
        {"X11 session", K::OwnWindow, false, "", nullptr, nullptr, false, nullptr},
        {"empty names count as unset", K::OwnWindow, false, "", "", "", false, nullptr},
        {"Wayland session", K::OwnWindow, false, "", "wayland-1", nullptr, true, nullptr},
        {"-root stays on X11", K::Root, false, "", "wayland-1", nullptr, false, nullptr},
        {"a host's window stays on X11", K::GivenWindow, false, "", "wayland-1", "5", false,
         nullptr},
        {"a lock screen's socket", K::OwnWindow, false, "", nullptr, "5", true, nullptr},
        {"the socket over -root", K::Root, false, "", nullptr, "5", true, nullptr},
        {"-wallpaper on Wayland", K::OwnWindow, true, "", "wayland-1", nullptr, true, nullptr},
        {"-display stays on X11", K::OwnWindow, false, ":3", "wayland-1", nullptr, false, nullptr},
        {"-wallpaper with -display", K::OwnWindow, true, ":3", "wayland-1", nullptr, false,
         "X window"},
        {"-wallpaper without Wayland", K::OwnWindow, true, "", nullptr, nullptr, false,
         "WAYLAND_DISPLAY"},
        {"-wallpaper with -root", K::Root, true, "", "wayland-1", nullptr, false, "X window"},
    };
    for (const Case& c : cases) {
        HackOptions o;
        o.wallpaper = c.wallpaper;
        o.display = c.xDisplay;
        HackTarget t;
        // Stands in for the result of ChooseHackTarget, which makes the choice of target the input
        // here. For a given window only the kind is set, not the window's number.
        t.kind = c.kind;
        std::string error;
        EXPECT_EQ(DrawsOnWayland(o, t, c.display, c.socket, &error), c.wayland) << c.name;
        // Cases without a message require an empty one, so a false answer that should simply mean
        // X11 cannot pass while also reporting an error.
        if (c.error)
            EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        else
            EXPECT_EQ(error, "") << c.name;
    }
}

// The ranges are written out here, so a changed limit or default must be changed in this list too.
// Each piece is searched for separately: neither their order nor which option a range belongs to
// is checked. The space after -window keeps that entry from being satisfied by -window-id.
TEST(HackUsage, ShowsTheRangesTheSaverClampsTo) {
    const std::string usage = HackUsage();
    for (const char* line :
         {"-beziers N", "1 to 20 (default 1)", "1 to 32 (default 10)", "1 to 100 (default 100)",
          "0 to 200 (default 12)", "1 to 1000 (default 15)", "(default random)", "--help",
          "--version", "-window-id ID", "-no-shifted", "-window ", "-display HOST:N", "-mono,",
          "-visual X,", "-delay N,", "-no-fps,", "-wallpaper"})
        EXPECT_NE(usage.find(line), std::string::npos) << line;
}

} // namespace
