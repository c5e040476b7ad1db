// The shared password entry and the protection flag in the settings file.
#include "frame/frame_run.h"
#include "frame/password.h"
#include "temp_windir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The settings file lives in a temporary directory of each test's own, so every test starts
// without one. SetUp loads the names that the reads and writes look up.
class PasswordStore : public ::testing::Test, protected test_support::TempWindir {
  protected:
    PasswordStore() : TempWindir("dud-password") {}
    void SetUp() override { LoadFrameStrings(); }
    FrameRun run_{1};
    std::string stored() {
        // Eight bytes more than the reader may use, all filled with '#'. A read that writes past
        // its 21 bytes changes the first of them and is caught below.
        char buffer[PasswordBufferBytes + 8];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        ReadStoredPassword(buffer);
        EXPECT_EQ(buffer[PasswordBufferBytes], '#') << "wrote past the 21-byte buffer";
        return buffer;
    }
};

std::string Normalized(std::string s) {
    NormalizePassword(s.data());
    return s;
}

TEST_F(PasswordStore, MissingFileSectionOrKeyIsTheEmptyPasswordAndProtectionOff) {
    EXPECT_EQ(stored(), "");
    EXPECT_EQ(ReadProtectionFlag(), 0u);
    // Now both sections exist but neither holds the key that is read, which must give the same
    // answers as no file at all.
    writeIni("[ScreenSaver]\nOther=1\n[ScreenSaver.Bez]\nBeziers=5\n");
    EXPECT_EQ(stored(), "");
    EXPECT_EQ(ReadProtectionFlag(), 0u);
}

TEST_F(PasswordStore, StoresOnlyTheNormalisedFormInTheSharedSection) {
    char typed[PasswordBufferBytes] = "Open Sesame";
    StorePassword(typed);
    // The caller's buffer no longer holds the clear text after the call.
    EXPECT_EQ(std::string(typed), Normalized("open sesame")) << "normalised in place";
    const std::string file = readIni();
    EXPECT_NE(file.find("[ScreenSaver]"), std::string::npos) << file;
    EXPECT_NE(file.find("Password=" + Normalized("OPEN SESAME")), std::string::npos) << file;
    // Looks for the clear text in the cases a half-done normalisation could leave behind, and for
    // the second word alone.
    for (const char* clear : {"Open Sesame", "OPEN SESAME", "open sesame", "Sesame", "SESAME"})
        EXPECT_EQ(file.find(clear), std::string::npos) << clear;
    EXPECT_EQ(stored(), Normalized("OPEN SESAME"));

    struct stat st {};
    ASSERT_EQ(stat(iniPath().c_str(), &st), 0);
    // 077 masks the rights of group and others; a mode of 0600 passes, 0644 does not.
    EXPECT_EQ(st.st_mode & 077, 0u) << "the file with the password is readable by its owner only";
}

TEST_F(PasswordStore, EveryStoredFormReadsBackUnchanged) {
    // The scrambled text may hold any accepted character (quotes, ';', '#',
    // high bytes); the file must give it back byte for byte.
    const char* typed[] = {"a",
                           "\"q\"",
                           ";comment",
                           "#x",
                           "   x  ",
                           "[abc]",
                           "tab\tin",
                           "==",
                           "\xE9t\xE9",
                           "\x80\x91\x92\x9F",
                           "12345678901234567890",
                           "A B C D E F G H I J"};
    for (const char* t : typed) {
        char buffer[PasswordBufferBytes] = {};
        // snprintf cuts at 20 characters and always adds the closing zero, so a longer entry in
        // the list could not overrun the buffer.
        std::snprintf(buffer, sizeof buffer, "%s", t);
        StorePassword(buffer);
        EXPECT_EQ(stored(), Normalized(t)) << t;
    }
    // Every single character and every pair with a fixed second one.
    for (int c = 1; c < 256; ++c) {
        char buffer[PasswordBufferBytes] = {static_cast<char>(c), 'k', 0};
        StorePassword(buffer);
        std::string expected = {static_cast<char>(c), 'k'};
        ASSERT_EQ(stored(), Normalized(expected)) << c;
    }
}

TEST_F(PasswordStore, StoringTheEmptyPasswordLeavesAnEmptyValue) {
    // A real password is stored first, so that the empty one has something to replace; the key
    // must stay in the file with nothing after it.
    char first[PasswordBufferBytes] = "first";
    StorePassword(first);
    char none[PasswordBufferBytes] = "";
    StorePassword(none);
    EXPECT_EQ(stored(), "");
    EXPECT_NE(readIni().find("Password="), std::string::npos);
}

TEST_F(PasswordStore, ALongerStoredValueIsReadAsItsFirst20Characters) {
    // The value has 36 characters and the 20th is T. stored() also checks that the rest was not
    // written behind the buffer.
    writeIni("[ScreenSaver]\nPassword=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\n");
    EXPECT_EQ(stored(), "ABCDEFGHIJKLMNOPQRST");
}

// Only zero and non-zero matter: the flag is compared with 0 and not with 1, so 7 and 65535 count
// as on.
TEST_F(PasswordStore, ProtectionFlagIsOnForAnyNonZeroNumber) {
    struct Case {
        const char* value;
        bool on;
    };
    const Case cases[] = {{"0", false}, {"1", true}, {"7", true}, {"65535", true}};
    for (const Case& c : cases) {
        writeIni(std::string("[ScreenSaver.Bez]\nPWProtected=") + c.value + "\n");
        EXPECT_EQ(ReadProtectionFlag() != 0, c.on) << c.value;
    }
}

TEST_F(PasswordStore, NamesAreLoadedWhenNobodyLoadedThemYet) {
    writeIni("[ScreenSaver.Bez]\nPWProtected=1\n");
    // Undoes the loading done by SetUp. ReadProtectionFlag must then load the section and key
    // names itself, or it would miss the flag written above.
    run_.strings = {};
    EXPECT_NE(ReadProtectionFlag(), 0u);
}

} // namespace
