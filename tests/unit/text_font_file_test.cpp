// Which font files the dialogs use: fontconfig's match for the family,
// DUD_FONT over it, and the built-in face with one line saying why when no
// file can be used.
#include "platform/text/font_builtin.h"
#include "platform/text/font_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

// Sets (or, with nullopt, removes) an environment variable for one scope.
class ScopedEnv {
  public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may not survive a change to the variable. Holding it as an optional keeps "was not set"
    // apart from "was set to nothing", so the destructor can unset or restore accordingly.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // Scopes on the same variable may nest: the inner one is destroyed first and puts back what
    // the outer one had set, then the outer one restores the caller's value.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    // Only the pointer is kept, so the name has to outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// The length test must come first: with a tail longer than s the unsigned subtraction would wrap
// round and compare would throw std::out_of_range.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class FontFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time in separate
        // processes out of each other's directory.
        dir_ = std::filesystem::temp_directory_path() /
               ("dud-font-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        // A configuration that knows no font directory: a system without fonts.
        noFonts_ = (dir_ / "fonts.conf").string();
        // The cache directory lies inside dir_, so TearDown removes it along with the
        // configuration.
        std::ofstream(noFonts_) << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" +
                                       (dir_ / "cache").string() + "</cachedir></fontconfig>\n";
        // The file exists and has a font's extension, so only its contents can give it away.
        notAFont_ = (dir_ / "words.ttf").string();
        std::ofstream(notAFont_) << "these are no glyphs\n";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;
    std::string noFonts_, notAFont_;
};

TEST_F(FontFileTest, FontconfigFindsTheFamilyInBothWeights) {
    // Removes a DUD_FONT set by the caller, which would otherwise decide the result instead of
    // fontconfig.
    ScopedEnv font("DUD_FONT", std::nullopt);
    FontFiles f = FindFontFiles();
    EXPECT_TRUE(EndsWith(f.regular, "/LiberationSans-Regular.ttf")) << f.regular;
    EXPECT_TRUE(EndsWith(f.bold, "/LiberationSans-Bold.ttf")) << f.bold;
    EXPECT_EQ(f.notice, "");
    // An empty DUD_FONT is no choice at all.
    ScopedEnv empty("DUD_FONT", "");
    EXPECT_EQ(FindFontFiles().regular, f.regular);
}

TEST_F(FontFileTest, DudFontNamesTheFileOfBothWeights) {
    // The bold file is a real font but not the regular default, so a DUD_FONT that was ignored
    // would show up in f.regular.
    std::string other = FindFontFiles().bold;
    ASSERT_FALSE(other.empty());
    ScopedEnv font("DUD_FONT", other);
    FontFiles f = FindFontFiles();
    EXPECT_EQ(f.regular, other);
    EXPECT_EQ(f.bold, ""); // emboldened from it
    EXPECT_EQ(f.notice, "");
}

TEST_F(FontFileTest, WhatCannotBeUsedIsSaidInOneLineNamingWhatWasTried) {
    // Looked up before the loop changes the environment: this is the file a refused DUD_FONT has
    // to fall back to.
    const std::string regular = FindFontFiles().regular;
    struct Case {
        const char* what;
        std::optional<std::string> dudFont;
        bool fonts; // the system has its fonts
        std::string expectRegular;
        std::vector<std::string> noticeSays;
    };
    const Case cases[] = {
        {"missing DUD_FONT",
         "/nonexistent.ttf",
         true,
         regular,
         {"DUD_FONT=/nonexistent.ttf", "not a usable font file", regular}},
        {"DUD_FONT not a font", notAFont_, true, regular, {"DUD_FONT=" + notAFont_}},
        {"DUD_FONT a directory", dir_.string(), true, regular, {"DUD_FONT=" + dir_.string()}},
        {"no fonts", std::nullopt, false, "", {"fontconfig \"Liberation Sans\"", "built-in"}},
        {"neither",
         "/nonexistent.ttf",
         false,
         "",
         {"DUD_FONT=/nonexistent.ttf", "fontconfig \"Liberation Sans\"", "built-in"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv font("DUD_FONT", c.dudFont);
        // An empty optional unsets FONTCONFIG_FILE, giving the system's own configuration. Both
        // variables change on each pass, so the cases hold only if FindFontFiles looks at the
        // environment again on every call.
        ScopedEnv config("FONTCONFIG_FILE",
                         c.fonts ? std::optional<std::string>() : std::optional(noFonts_));
        FontFiles f = FindFontFiles();
        EXPECT_EQ(f.regular, c.expectRegular);
        if (c.expectRegular.empty()) {
            EXPECT_EQ(f.bold, "");
        }
        EXPECT_EQ(f.notice.find('\n'), std::string::npos);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(f.notice.rfind("dud: ", 0), 0u) << f.notice;
        for (const std::string& part : c.noticeSays)
            EXPECT_NE(f.notice.find(part), std::string::npos) << f.notice << " lacks " << part;
    }
}

TEST(FontBuiltin, EveryPrintableCharacterHasItsOwnInkedGlyph) {
    std::set<BuiltinGlyphRows> seen;
    for (int c = 33; c < 127; ++c) {
        BuiltinGlyphRows rows{};
        ASSERT_TRUE(BuiltinGlyph(static_cast<BYTE>(c), &rows)) << char(c);
        int ink = 0;
        for (std::uint8_t r : rows) {
            // Ink may use only the low five bits of a row; a row of 0x20 would fail here.
            EXPECT_EQ(r & ~0x1F, 0) << char(c);
            ink += __builtin_popcount(r);
        }
        EXPECT_GT(ink, 1) << char(c);
        // The set refuses a pattern it already holds, so two characters with equal rows fail at
        // the second one.
        EXPECT_TRUE(seen.insert(rows).second) << char(c) << " looks like another character";
    }
    BuiltinGlyphRows space{}, e{}, acute{};
    ASSERT_TRUE(BuiltinGlyph(' ', &space));
    // The space is found but has no ink, which is why the loop above starts at 33.
    EXPECT_EQ(space, BuiltinGlyphRows{});
    // Accented letters are drawn as their base letter; symbols it lacks are not.
    ASSERT_TRUE(BuiltinGlyph('e', &e));
    ASSERT_TRUE(BuiltinGlyph(0xE9, &acute));
    EXPECT_EQ(e, acute);
    EXPECT_FALSE(BuiltinGlyph(0xD7, &acute)); // the multiplication sign
    EXPECT_FALSE(BuiltinGlyph(0x80, &acute));
    EXPECT_FALSE(BuiltinGlyph(0x7F, &acute));
}

} // namespace
