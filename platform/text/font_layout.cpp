// Line breaking, alignment and mnemonic underlines.
#include "platform/text/font_layout.h"

#include "platform/api/constants.h"
#include "platform/text/ansi_case.h"

#include <algorithm>

namespace platform {
namespace {

// One paragraph with its prefixes resolved.
struct Paragraph {
    std::string text;
    // Index into text after the prefixes are removed, or -1 for no underline.
    int underline = -1;
};

// Removes the ampersands and notes which character is underlined. "Save && &Exit" becomes "Save &
// Exit" with the underline at 7.
Paragraph ResolvePrefixes(std::string_view src, bool noPrefix) {
    Paragraph p;
    for (std::size_t i = 0; i < src.size(); ++i) {
        char c = src[i];
        if (c == '\r') continue;
        if (!noPrefix && c == '&') {
            if (i + 1 < src.size() && src[i + 1] == '&') {
                p.text.push_back('&');
                ++i;
                continue;
            }
            // The first prefix wins. Later ones, and a lone ampersand at the end, are removed
            // without effect.
            if (i + 1 < src.size() && p.underline < 0)
                p.underline = static_cast<int>(p.text.size());
            continue;
        }
        p.text.push_back(c);
    }
    return p;
}

// Adds characters start up to, but not including, end as one line.
void PushLine(std::vector<TextLine>& out, const FontFace& font, const Paragraph& p,
              std::size_t start, std::size_t end) {
    TextLine line;
    // Blanks at the end of a wrapped line take no room.
    std::size_t shown = end;
    // Trimming happens before measuring, so centred and right-aligned lines are placed by their
    // visible text.
    while (shown > start && p.text[shown - 1] == ' ')
        --shown;
    line.text = p.text.substr(start, shown - start);
    // The index is made relative to this line. Lines that do not contain the character, or had it
    // trimmed off, keep no underline.
    if (p.underline >= static_cast<int>(start) && p.underline < static_cast<int>(shown))
        line.underline = p.underline - static_cast<int>(start);
    line.width = TextWidth(font, line.text);
    out.push_back(std::move(line));
}

void WrapParagraph(std::vector<TextLine>& out, const FontFace& font, const Paragraph& p,
                   int width) {
    const std::string& t = p.text;
    std::size_t start = 0;
    // An empty paragraph still gives one line, so blank lines keep their height.
    if (t.empty()) {
        PushLine(out, font, p, 0, 0);
        return;
    }
    while (start < t.size()) {
        int w = 0;
        std::size_t i = start;
        std::size_t lastBreak = std::string::npos; // index after a blank run
        while (i < t.size()) {
            int cw = CharWidth(font, static_cast<BYTE>(t[i]));
            // Blanks may run past the width, since they are trimmed later. Requiring i > start
            // puts at least one character on each line, so the loop advances even when a single
            // character is too wide.
            if (t[i] != ' ' && w + cw > width && i > start) break;
            w += cw;
            ++i;
            if (t[i - 1] == ' ' && (i == t.size() || t[i] != ' ')) lastBreak = i;
        }
        std::size_t end = i;
        // With 6-pixel characters and a width of 30, "one two" overflows at index 5 and goes back
        // to the break at 4, giving "one" and "two". A word with no break before it is split where
        // it overflows.
        if (i < t.size() && lastBreak != std::string::npos && lastBreak > start) end = lastBreak;
        PushLine(out, font, p, start, end);
        // A break falls after a run of blanks or before a non-blank, so the
        // next line starts with a word.
        start = end;
    }
}

} // namespace

std::vector<TextLine> LayoutText(const FontFace& font, std::string_view text, int width,
                                 UINT format) {
    std::vector<TextLine> lines;
    bool noPrefix = (format & DT_NOPREFIX) != 0;
    // Line ends are deleted, not replaced by blanks, so "a\nb" becomes "ab". The width plays no
    // part here.
    if (format & DT_SINGLELINE) {
        std::string flat;
        for (char c : text)
            if (c != '\n' && c != '\r') flat.push_back(c);
        Paragraph p = ResolvePrefixes(flat, noPrefix);
        PushLine(lines, font, p, 0, p.text.size());
        return lines;
    }
    std::size_t pos = 0;
    // Gives at least one line, even for empty text; text that ends in a line feed gets an empty
    // last line.
    while (true) {
        std::size_t nl = text.find('\n', pos);
        std::string_view part =
            text.substr(pos, nl == std::string_view::npos ? text.npos : nl - pos);
        Paragraph p = ResolvePrefixes(part, noPrefix);
        if (format & DT_WORDBREAK)
            WrapParagraph(lines, font, p, std::max(width, 1));
        else
            PushLine(lines, font, p, 0, p.text.size());
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    return lines;
}

int DrawLaidOutText(Surface& surface, const RECT& clip, const FontFace& font, const RECT& box,
                    const std::vector<TextLine>& lines, UINT format, std::uint8_t colour) {
    const FontMetrics& m = MetricsOf(font);
    // The full height of all lines is returned whether or not any of them is visible.
    int total = m.height * static_cast<int>(lines.size());
    RECT c{std::max(clip.left, box.left), std::max(clip.top, box.top),
           std::min(clip.right, box.right), std::min(clip.bottom, box.bottom)};
    int y = box.top;
    // A box from 10 to 33 with 13-pixel lines starts the text at 10 + (23 - 13) / 2 = 15.
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        y = box.top + (box.bottom - box.top - m.height) / 2;
    if (c.left >= c.right || c.top >= c.bottom) return total;
    for (const TextLine& line : lines) {
        if (y >= c.bottom) break;
        int x = box.left;
        if (format & DT_CENTER)
            x = box.left + (box.right - box.left - line.width) / 2;
        else if (format & DT_RIGHT)
            x = box.right - line.width;
        // Lines wholly above the clip are not drawn, but y still moves past them.
        if (y + m.height > c.top) {
            DrawTextRun(surface, c, font, x, y, line.text, colour);
            if (line.underline >= 0) {
                int ux = x + TextWidth(font, std::string_view(line.text).substr(0, line.underline));
                int uw = CharWidth(font, static_cast<BYTE>(line.text[line.underline]));
                // With ascent 10 the letters end at row 9, row 10 stays clear and the underline is
                // at row 11.
                int uy = y + m.ascent + 1;
                // These pixels are written directly, so they need surface checks of their own;
                // DrawTextRun does that for the glyphs.
                if (uy >= c.top && uy < c.bottom && uy >= 0 && uy < surface.height) {
                    std::uint8_t* row = surface.row(uy);
                    for (int xx = std::max<int>(ux, c.left); xx < ux + uw && xx < c.right; ++xx)
                        if (xx >= 0 && xx < surface.width) row[xx] = colour;
                    surface.dirty = true;
                }
            }
        }
        y += m.height;
    }
    return total;
}

// Finds the first single ampersand that has a character after it; a doubled one is literal and is
// skipped as a pair. "Save && &Exit" answers 'E', and 0 means there is no mnemonic.
BYTE MnemonicOf(std::string_view text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        // Returned as a capital, so a key compared with it must be folded the same way.
        return AnsiUpperByte(static_cast<BYTE>(text[i + 1]));
    }
    return 0;
}

} // namespace platform
