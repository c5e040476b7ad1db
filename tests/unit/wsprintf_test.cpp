/*
 * Checks the text and the returned length of wsprintf against literal expected strings. The two
 * table tests build each actual string through the format helper while the table is initialised,
 * then compare in a loop. The limit test calls wsprintf directly, because it has to look at the
 * bytes behind the result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/text/wsprintf.h"

namespace {

struct Case {
    const char* expected;
    std::string actual;
};

// The fill with 'Z' means the terminator strlen finds has to come from wsprintf itself. A wrong
// count is reported with its format string, and the text is still returned for comparison.
template <typename... Args> std::string format(const char* fmt, Args... args) {
    char buffer[WSPRINTF_LIMIT + 64];
    std::memset(buffer, 'Z', sizeof buffer);
    INT16 n = wsprintf(buffer, fmt, args...);
    EXPECT_EQ(static_cast<size_t>(n), std::strlen(buffer)) << fmt;
    return buffer;
}

// As 16-bit words, -5 is 65536 - 5 = 65531 or fffb, 0xFFFFF keeps 0xFFFF, and 0x10000 keeps 0.
TEST(Wsprintf, Conversions) {
    const Case cases[] = {
        {"plain text", format("plain text")},
        {"-5 65531 fffb", format("%d %u %x", -5, -5, -5)},
        // Without "l" the argument is a 16-bit word.
        {"-1 65535 0", format("%d %u %d", 65535, 0xFFFFF, 0x10000)},
        {"-2147483648 4294967295", format("%ld %lu", LONG{INT32_MIN}, DWORD{0xFFFFFFFFu})},
        {"deadbeef DEADBEEF", format("%lx %lX", DWORD{0xDEADBEEFu}, DWORD{0xDEADBEEFu})},
        {"1,10,100,12,15,1,4,", format("%u,%u,%u,%u,%u,%u,%u,", 1, 10, 100, 12, 15, 1, 4)},
        {"A bc 7", format("%c %s %i", 'A', "bc", 7)},
        {"100% sure", format("%d%% sure", 100)},
        {"You are running in a 16777216 color video mode.",
         format("You are running in a %lu color video mode.", DWORD{16777216u})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.actual);
}

// Width counts the sign and prefix: 0x and 0001f make the 7 of %#07x. An unknown conversion leaves
// its letter, an unfinished one stays as written.
TEST(Wsprintf, WidthsAndFlags) {
    const Case cases[] = {
        {"[   42]", format("[%5d]", 42)},
        {"[42   ]", format("[%-5d]", 42)},
        {"[00042]", format("[%05d]", 42)},
        {"[-0042]", format("[%05d]", -42)},
        {"[  -42]", format("[%5d]", -42)},
        {"[42]", format("[%1d]", 42)},
        {"[  007]", format("[%5.3d]", 7)},
        {"[0x1f]", format("[%#x]", 31)},
        {"[0X1F]", format("[%#X]", 31)},
        {"[0]", format("[%#x]", 0)},
        {"[0x0001f]", format("[%#07x]", 31)},
        {"[  abc]", format("[%5s]", "abc")},
        {"[abc  ]", format("[%-5s]", "abc")},
        {"[ab]", format("[%.2s]", "abcdef")},
        {"[   ab]", format("[%5.2s]", "abcdef")},
        {"[    x]", format("[%5c]", 'x')},
        {"[00000000ff]", format("[%010lx]", DWORD{255})},
        {"[(null)]", format("[%s]", static_cast<const char*>(nullptr))},
        {"[q]", format("[%q]")},
        {"end %", format("end %")},
        {"end %-5l", format("end %-5l")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.actual);
}

TEST(Wsprintf, PrecisionNeverReadsPastItsCount) {
    // There is no terminator to find, so the precision alone must end the read.
    const char unterminated[3] = {'a', 'b', 'c'};
    EXPECT_EQ("ab", format("%.2s", unterminated));
}

TEST(Wsprintf, NeverWritesMoreThanTheLimit) {
    std::string longText(3000, 'x');
    char buffer[WSPRINTF_LIMIT + 64];
    std::memset(buffer, 'Z', sizeof buffer);

    INT16 n = wsprintf(buffer, "%s%s", longText.c_str(), longText.c_str());
    EXPECT_EQ(WSPRINTF_LIMIT - 1, n);
    EXPECT_EQ('\0', buffer[WSPRINTF_LIMIT - 1]);
    EXPECT_EQ('x', buffer[WSPRINTF_LIMIT - 2]);
    // The 64 bytes past the limit are guards and must still hold the fill.
    for (size_t i = WSPRINTF_LIMIT; i < sizeof buffer; ++i)
        ASSERT_EQ('Z', buffer[i]) << i;

    // A huge width is cut at the limit as well.
    std::memset(buffer, 'Z', sizeof buffer);
    // The padding alone exceeds the limit, so neither the 5 nor the tail is reached.
    n = wsprintf(buffer, "%99999d|%s", 5, "tail");
    EXPECT_EQ(WSPRINTF_LIMIT - 1, n);
    for (size_t i = WSPRINTF_LIMIT; i < sizeof buffer; ++i)
        ASSERT_EQ('Z', buffer[i]) << i;
}

} // namespace
