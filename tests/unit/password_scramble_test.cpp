#include "frame/password.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Normalized(std::string s) {
    NormalizePassword(s.data());
    return s;
}

std::string Scrambled(std::string s) {
    ScramblePassword(s.data());
    return s;
}

TEST(PasswordScramble, StepAcceptsExactlyTheStoredCharacterRanges) {
    struct Range {
        int first, last;
        bool accepted;
    };
    const Range ranges[] = {
        {0x00, 0x20, false}, {0x21, 0x3C, true}, {0x3D, 0x3D, false}, {0x3E, 0x5A, true},
        {0x5B, 0x5B, false}, {0x5C, 0x5C, true}, {0x5D, 0x5D, false}, {0x5E, 0x7E, true},
        {0x7F, 0x90, false}, {0x91, 0x92, true}, {0x93, 0x9F, false}, {0xA0, 0xFF, true},
    };
    int covered = 0;
    for (const Range& r : ranges)
        for (int t = r.first; t <= r.last; ++t, ++covered) {
            // Reach t from several starting bytes: only the result decides.
            for (int b : {0x00, 0x41, 0x9A, 0xFF}) {
                BYTE byte = static_cast<BYTE>(b);
                UINT value = static_cast<UINT>(b ^ t);
                EXPECT_EQ(ScrambleStep(byte, value), r.accepted ? 1 : 0) << t << " from " << b;
                EXPECT_EQ(byte, r.accepted ? t : b) << t << " from " << b;
            }
        }
    EXPECT_EQ(covered, 256);
}

TEST(PasswordScramble, StepUsesTheValueModulo256) {
    BYTE a = 'A', b = 'A';
    EXPECT_EQ(ScrambleStep(a, 0x0101), 1);
    EXPECT_EQ(ScrambleStep(b, 0x0001), 1);
    EXPECT_EQ(a, '@');
    EXPECT_EQ(a, b);
    BYTE c = 'A';
    EXPECT_EQ(ScrambleStep(c, 0x0100), 1); // exclusive-or with 0: accepted as it is
    EXPECT_EQ(c, 'A');
}

// Fixed vectors: the stored format is shared, so these must never change.
// Worked by hand: "A": 'A'^1 = '@', '@'^'f' = '&'. "AB" forward: 'A'^2^'f' =
// '%'; 'B'^2^1^'%' = 'd'; backward: 'd'^2 = 'f', 'f'^'f' = 0 is rejected, so
// 'f'; '%'^2^0^'f' = 'A'.
TEST(PasswordScramble, KnownVectorsOfTheStoredFormat) {
    struct Vector {
        const char* typed;
        const char* stored;
    };
    const Vector vectors[] = {
        {"", ""},
        {"A", "&"},
        {"<", "Z"},       // '<'^1 would be '=': rejected, then K applies to '<'
        {"!", "G"},       // '!'^1 would be a blank: rejected
        {"\x19", "\x19"}, // every step rejected: the byte keeps its value
        {"AB", "Af"},
        {"SECRET", "qD21Uw"},
        {"PASSWORD", "H~uX,*Mu"},
        {"\xC9T\xC9", "\xAF\xAFW"},
        {"AAAAAAAAAAAAAAAAAAAA", "UrpV'1Gus\\.(YvtZ!\"Ft"},
    };
    for (const Vector& v : vectors)
        EXPECT_EQ(Scrambled(v.typed), v.stored) << v.typed;
    EXPECT_EQ(PasswordMixConstant, 'f');
}

TEST(PasswordScramble, NormalisationIgnoresLetterCaseIncludingAccents) {
    EXPECT_EQ(Normalized("secret"), Normalized("SECRET"));
    EXPECT_EQ(Normalized("sEcReT"), "qD21Uw");
    EXPECT_EQ(Normalized("\xE9t\xE9"), Normalized("\xC9T\xC9"));
    EXPECT_EQ(Normalized("\x9A\x9C\xFF"), Normalized("\x8A\x8C\x9F"));
    EXPECT_NE(Normalized("secret"), Normalized("secreT1"));
    EXPECT_NE(Normalized("e"), Normalized("\xE9"));
    // The same typed text gives the same stored text every time.
    EXPECT_EQ(Normalized("Tolvar 42"), Normalized("Tolvar 42"));
}

TEST(PasswordScramble, KeepsLengthAndNeverMakesAZeroByte) {
    // Every byte value alone, doubled and at each position of a full-length
    // text, and a sweep of mixed texts of every length up to 20.
    for (int c = 1; c < 256; ++c) {
        for (std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{20}}) {
            std::string s(n, static_cast<char>(c));
            NormalizePassword(s.data());
            ASSERT_EQ(std::strlen(s.c_str()), n) << c;
        }
        for (std::size_t at = 0; at < 20; ++at) {
            std::string s = "Passw0rd!Zz\xE9\x91\x80 =[]~q";
            s[at] = static_cast<char>(c);
            NormalizePassword(s.data());
            ASSERT_EQ(std::strlen(s.c_str()), 20u) << c << " at " << at;
        }
    }
    unsigned seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        std::size_t n = 1 + round % 20;
        std::string s(n, 'x');
        for (char& ch : s) {
            seed = seed * 1103515245u + 12345u;
            ch = static_cast<char>(1 + (seed >> 16) % 255);
        }
        std::string t = s;
        NormalizePassword(t.data());
        ASSERT_EQ(std::strlen(t.c_str()), n);
    }
}

TEST(PasswordScramble, ChangedBytesAreAcceptedCharacters) {
    // A byte that any step changed ends as a character fit for the settings
    // file: no blank, "=", "[", "]" or control character can appear that was
    // not typed.
    auto accepted = [](BYTE t) {
        return (t >= 0x21 && t <= 0x7E && t != '=' && t != '[' && t != ']') || t == 0x91 ||
               t == 0x92 || t >= 0xA0;
    };
    for (int c = 1; c < 256; ++c)
        for (int d = 1; d < 256; d += 7) {
            std::string typed = {static_cast<char>(c), static_cast<char>(d), 'Q'};
            std::string s = typed;
            ScramblePassword(s.data());
            for (std::size_t i = 0; i < s.size(); ++i) {
                if (s[i] != typed[i]) {
                    ASSERT_TRUE(accepted(static_cast<BYTE>(s[i]))) << c << "," << d;
                }
            }
        }
    // With 1 to 20 characters a typed blank is always replaced: the length
    // step alone turns it into 0x21 to 0x34.
    for (std::size_t n = 1; n <= 20; ++n) {
        std::string s(n, ' ');
        NormalizePassword(s.data());
        EXPECT_EQ(s.find(' '), std::string::npos) << n;
    }
}

TEST(PasswordScramble, MatchingIgnoresCaseOfTheStoredText) {
    std::string typed = "secret";
    NormalizePassword(typed.data());
    EXPECT_TRUE(PasswordMatches("qD21Uw", typed.c_str()));
    EXPECT_TRUE(PasswordMatches("QD21uW", typed.c_str()));
    EXPECT_FALSE(PasswordMatches("qD21U", typed.c_str()));
    EXPECT_TRUE(PasswordMatches("", ""));
    EXPECT_FALSE(PasswordMatches("", typed.c_str()));
}

TEST(PasswordScramble, WipeClearsTheWholeBuffer) {
    char buffer[PasswordBufferBytes] = "topsecret";
    WipePassword(buffer, sizeof buffer);
    for (char c : buffer)
        EXPECT_EQ(c, 0);
}

} // namespace
