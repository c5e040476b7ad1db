// Text: the dialog font's metrics and base units, line breaking and the
// mnemonic prefix, and drawing that stays inside its clip.
#include "platform/api/constants.h"
#include "platform/pixels/surface.h"
#include "platform/text/font.h"
#include "platform/text/font_layout.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(TextFont, DialogFontLoadsWithClassicProportions) {
    const FontFace& f = GetFont(kDialogFontPixels, false);
    const FontMetrics& m = MetricsOf(f);
    EXPECT_TRUE(m.loaded) << FontFilePath(false);
    EXPECT_EQ(m.height, m.ascent + m.descent);
    int bx = 0, by = 0;
    DialogBaseUnits(&bx, &by);
    // The bounds allow one pixel either side of 6 by 13.
    EXPECT_GE(bx, 5);
    EXPECT_LE(bx, 7);
    EXPECT_GE(by, 12);
    EXPECT_LE(by, 14);
    EXPECT_GT(TextWidth(f, "WWW"), TextWidth(f, "iii"));
    EXPECT_GE(TextWidth(GetFont(kDialogFontPixels, true), "Bezier"), TextWidth(f, "Bezier"));
}

TEST(TextFont, WrapsByWordsAndResolvesPrefixes) {
    const FontFace& f = GetFont(kDialogFontPixels, false);
    // The limit is exactly the width of the first three words, so a line that just fits must stay
    // whole, and the space at the break belongs to neither line.
    int width = TextWidth(f, "Check your screen");
    auto lines = LayoutText(f, "Check your screen saver password", width, DT_WORDBREAK);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Check your screen");
    EXPECT_EQ(lines[1].text, "saver password");
    auto blank = LayoutText(f, "Incorrect password;\n\nCheck", 500, DT_WORDBREAK);
    // The empty line between the two newlines counts: text, nothing, text.
    EXPECT_EQ(blank.size(), 3u);
    auto word = LayoutText(f, std::string(40, 'W'), 30, DT_WORDBREAK);
    std::string joined;
    for (const TextLine& l : word)
        joined += l.text;
    EXPECT_EQ(joined, std::string(40, 'W')); // a long word is broken, never lost
    // A single ampersand vanishes and marks the next character, here index 0, while a double one
    // becomes one literal ampersand.
    auto pre = LayoutText(f, "&Old && New", 500, DT_SINGLELINE);
    EXPECT_EQ(pre[0].text, "Old & New");
    EXPECT_EQ(pre[0].underline, 0);
    EXPECT_EQ(LayoutText(f, "&Old", 500, DT_SINGLELINE | DT_NOPREFIX)[0].text, "&Old");
    EXPECT_EQ(MnemonicOf("&Retype New"), 'R');
    EXPECT_EQ(MnemonicOf("a && b"), 0);
    // The mnemonic comes back in upper case whatever the label has.
    EXPECT_EQ(MnemonicOf("S&et \xe9"), 'E');
}

TEST(TextFont, DrawingStaysInsideTheClip) {
    Surface s(60, 20);
    const FontFace& f = GetFont(kDialogFontPixels, false);
    RECT clip{10, 0, 30, 20};
    // The run starts at x = 0, left of the clip, and twelve wide letters carry it past x = 30, so
    // both edges have to cut it. The value 9 marks the drawn pixels for the count below.
    DrawTextRun(s, clip, f, 0, 2, "WWWWWWWWWWWW\xe9\x80", 9);
    int inside = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            if (s.row(y)[x] != 9) continue;
            EXPECT_TRUE(x >= 10 && x < 30) << x;
            ++inside;
        }
    // Without this the test would also pass if nothing were drawn at all.
    EXPECT_GT(inside, 10);
}
