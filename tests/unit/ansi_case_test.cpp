/*
 * Checks the single-byte case mapping, the in-place text conversions, the two comparisons and the
 * length, copy and concatenate calls against fixed expectations. The byte tests use a table and
 * then a sweep of the values 1 to 255; the comparison tests go from chosen pairs to a sorted word
 * list and then to a full cross of short texts. That cross ties the parts together, since lstrcmpi
 * must answer 0 exactly when the upper-cased copies of both texts match. The tests share no state
 * and can run in any order.
 */
#include "platform/platform.h"
#include "platform/text/ansi_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using platform::AnsiLowerByte;
using platform::AnsiUpperByte;

// Takes the text by value, so the in-place conversion changes a private copy and the caller's
// string keeps its bytes.
std::string Upper(std::string s) {
    AnsiUpper(s.data());
    return s;
}

std::string Lower(std::string s) {
    AnsiLower(s.data());
    return s;
}

TEST(AnsiCase, UpperAndLowerFollowWindows1252) {
    struct Pair {
        BYTE small, capital;
    };
    // The distance between small and capital is not constant: 0xE0 and 0xC0 are 0x20 apart, 0x9A
    // and 0x8A only 0x10, 0xFF and 0x9F 0x60. A mapping with one fixed offset fails here.
    const Pair pairs[] = {{'a', 'A'},   {'z', 'Z'},   {0xE0, 0xC0}, {0xE9, 0xC9},
                          {0xF6, 0xD6}, {0xF8, 0xD8}, {0xFE, 0xDE}, {0x9A, 0x8A},
                          {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}};
    for (const Pair& p : pairs) {
        EXPECT_EQ(AnsiUpperByte(p.small), p.capital) << int(p.small);
        EXPECT_EQ(AnsiUpperByte(p.capital), p.capital) << int(p.capital);
        EXPECT_EQ(AnsiLowerByte(p.capital), p.small) << int(p.capital);
        EXPECT_EQ(AnsiLowerByte(p.small), p.small) << int(p.small);
    }
    // No capital in the character set, or not a letter at all.
    for (BYTE c : {BYTE(0xDF), BYTE(0xB5), BYTE(0x83), BYTE(0xF7), BYTE(0xD7), BYTE('@'), BYTE('['),
                   BYTE('`'), BYTE('{'), BYTE('1'), BYTE(0x91), BYTE(0xAA)}) {
        // 0xD7 and 0xF7 lie 0x20 apart among the accented letters, just as a real pair would, so a
        // plain range check would wrongly convert them.
        EXPECT_EQ(AnsiUpperByte(c), c) << int(c);
        EXPECT_EQ(AnsiLowerByte(c), c) << int(c);
    }
}

TEST(AnsiCase, CaseMappingRoundTripsForEveryByte) {
    // Zero is left out because it ends a text. The counter is an int since a BYTE would wrap from
    // 255 to 0 and the loop would not end.
    for (int i = 1; i < 256; ++i) {
        BYTE c = static_cast<BYTE>(i);
        BYTE up = AnsiUpperByte(c);
        EXPECT_NE(up, 0);
        EXPECT_EQ(AnsiUpperByte(up), up) << i;
        EXPECT_EQ(AnsiUpperByte(AnsiLowerByte(c)), up) << i;
        // The way back is checked only for bytes with a different capital: 'a' becomes 'A' and
        // must return to 'a', while 'A' is its own capital and is skipped.
        if (up != c) {
            EXPECT_EQ(AnsiLowerByte(up), c) << i;
            EXPECT_TRUE(platform::IsAnsiAlpha(c)) << i;
        }
    }
}

TEST(AnsiCase, TextCallsConvertInPlaceAndAnswerTheirArgument) {
    // The literal is split because the 'e' after \xDF is a hex digit and would be read as part of
    // the escape.
    std::string s = "Gr\xFC\xDF"
                    "e, \xC9t\xE9 \xE0\xDF \xFF 12";
    char* p = s.data();
    EXPECT_EQ(AnsiUpper(p), p);
    EXPECT_EQ(s, "GR\xDC\xDF"
                 "E, \xC9T\xC9 \xC0\xDF \x9F 12");
    EXPECT_EQ(Lower("\xC9T\xC9 \x8A\x8C"), "\xE9t\xE9 \x9A\x9C");
    EXPECT_EQ(AnsiUpper(nullptr), nullptr);
    EXPECT_EQ(AnsiLower(nullptr), nullptr);
}

TEST(AnsiCase, CompareIgnoringCaseIsZeroExactlyForEqualCapitals) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"", "", true},
        {"secret", "SECRET", true},
        {"\xE9t\xE9", "\xC9T\xC9", true},
        {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F", true},
        {"abc", "abd", false},
        {"abc", "ab", false},
        {"e", "\xE9", false},  // an accent is not a case difference
        {"ss", "\xDF", false}, // sharp s weighs as ss but is not equal to it
        {"[", "{", false},     // ASCII punctuation has no case
        {"\x91", "\x92", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lstrcmpi(c.a, c.b) == 0, c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(lstrcmpi(c.b, c.a) == 0, c.equal) << c.b << " / " << c.a;
        // Swapping the arguments must negate the result exactly, for unequal texts too.
        EXPECT_EQ(lstrcmpi(c.a, c.b), -lstrcmpi(c.b, c.a));
    }
    EXPECT_EQ(lstrcmpi(nullptr, ""), 0);
    EXPECT_LT(lstrcmpi(nullptr, "a"), 0);
}

TEST(AnsiCase, CaseSensitiveCompareIsZeroOnlyForIdenticalBytes) {
    EXPECT_EQ(lstrcmp("Abc", "Abc"), 0);
    EXPECT_NE(lstrcmp("abc", "ABC"), 0);
    EXPECT_LT(lstrcmp("ABC", "abc"), 0); // capitals first when nothing else differs
    EXPECT_LT(lstrcmp("abc", "ABD"), 0); // letters before case
    EXPECT_EQ(lstrcmp("a", "B"), -1);
    EXPECT_EQ(lstrcmp("b", "A"), 1);
}

// Sorting a list with the comparison gives dictionary order.
TEST(AnsiCase, OrderIsDictionaryLike) {
    std::vector<std::string> words = {
        "zebra",
        "\xC9mile",
        "apple",
        "Banana",
        "10 items",
        "2nd",
        "-dash",
        "\xE6ther",
        "adz",
        "emile",
        "Apple",
        "\xFEorn",
        "stra\xDF"
        "e",
        "strasse",
        "\xF8st",
        "oz",
    };
    std::sort(words.begin(), words.end(), [](const std::string& x, const std::string& y) {
        return lstrcmpi(x.c_str(), y.c_str()) < 0;
    });
    // The accented letters take places by spelling, not by byte value: 0xE6 sorts like "ae"
    // between "adz" and "apple", and an accent only decides between otherwise equal words, so
    // "emile" comes before its accented form.
    std::vector<std::string> expected = {
        "-dash",
        "10 items",
        "2nd",
        "adz",
        "\xE6ther",
        "apple",
        "Banana",
        "emile",
        "\xC9mile",
        "\xF8st",
        "oz",
        "strasse",
        "stra\xDF"
        "e",
        "zebra",
        "\xFEorn",
    };
    // "apple" and "Apple" are equal ignoring case: one of them, then the other.
    words.erase(std::find(words.begin(), words.end(), "Apple"));
    // std::sort may leave the two equal words in either order; erasing one by its exact bytes
    // gives the same list both ways.
    EXPECT_EQ(words, expected);
}

TEST(AnsiCase, OrderIsConsistentOverAllPairsOfShortTexts) {
    // Antisymmetry and transitivity over every one-character text and a few
    // two-character ones: a broken order would make sorting misbehave.
    std::vector<std::string> texts = {""};
    // With the empty text and the seven longer ones this makes 263 texts, so 69169 ordered pairs
    // below.
    for (int c = 1; c < 256; ++c)
        texts.push_back(std::string(1, static_cast<char>(c)));
    for (const char* s : {"ae", "AE", "oe", "ss", "SS", "a\xE9", "th"})
        texts.push_back(s);
    for (const auto& a : texts)
        for (const auto& b : texts) {
            INT16 ab = lstrcmpi(a.c_str(), b.c_str());
            ASSERT_EQ(ab, -lstrcmpi(b.c_str(), a.c_str()));
            ASSERT_EQ(ab == 0, Upper(a) == Upper(b));
            ASSERT_EQ(lstrcmp(a.c_str(), b.c_str()) == 0, a == b);
        }
    std::vector<std::string> sorted = texts;
    std::sort(sorted.begin(), sorted.end(), [](const std::string& x, const std::string& y) {
        return lstrcmpi(x.c_str(), y.c_str()) < 0;
    });
    // Compares each text with every later one, not just its neighbour, so a break in transitivity
    // between distant entries shows.
    for (std::size_t i = 0; i + 1 < sorted.size(); ++i)
        for (std::size_t j = i + 1; j < sorted.size(); ++j)
            ASSERT_LE(lstrcmpi(sorted[i].c_str(), sorted[j].c_str()), 0) << i << " " << j;
}

TEST(AnsiCase, LengthCopyAndConcatenate) {
    EXPECT_EQ(lstrlen(""), 0);
    EXPECT_EQ(lstrlen("\xE9t\xE9"), 3);
    EXPECT_EQ(lstrlen(nullptr), 0);
    // A 16-bit signed length cannot hold 40000; a plain cast would give -25536.
    std::string big(40000, 'x');
    EXPECT_EQ(lstrlen(big.c_str()), 0x7FFF); // saturates rather than wrapping negative

    char buffer[21] = "old";
    EXPECT_EQ(lstrcpy(buffer, "pass"), buffer);
    EXPECT_STREQ(buffer, "pass");
    EXPECT_EQ(lstrcat(buffer, "word"), buffer);
    EXPECT_STREQ(buffer, "password");
    // A null source counts as an empty text, while a null destination is answered with null.
    lstrcpy(buffer, nullptr);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(lstrcpy(nullptr, "x"), nullptr);
    EXPECT_EQ(lstrcat(nullptr, "x"), nullptr);
}

} // namespace
