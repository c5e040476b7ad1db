// FreeType glyph rendering of Windows-1252 text.
#include "platform/text/font.h"

#include "platform/text/cp1252.h"
#include "platform/text/font_builtin.h"
#include "platform/text/font_file.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace platform {

// A default glyph has no advance and no bitmap, so it draws nothing and leaves the pen where it
// is. Characters below 32 stay like that in both the FreeType and the built-in face.
struct Glyph {
    int advance = 0;
    int left = 0; // bitmap offset from the pen position
    int top = 0;  // rows of the bitmap above the baseline
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> bits; // width * rows, 1 for an inked pixel
};

// Glyphs are indexed directly by the character's byte, so any BYTE is a valid index and lookups
// need no range check.
class FontFace {
  public:
    FontMetrics metrics;
    std::array<Glyph, 256> glyphs{};
};

namespace {

FT_Library Library() {
    // A failed start is remembered as null and not retried; MakeFont then takes the built-in face.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
        return lib;
    }();
    return library;
}

// Unicode code points of the 256 characters, from the platform's own
// conversion so that drawing and typing agree on the character set.
const std::array<std::uint32_t, 256>& CodePoints() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        // Starts at 1 because the byte is passed as a zero-terminated string; entry 0 keeps the
        // value 0.
        for (int c = 1; c < 256; ++c) {
            const char in[2] = {static_cast<char>(c), 0};
            std::string utf8 = Cp1252ToUtf8(in);
            const auto* u = reinterpret_cast<const unsigned char*>(utf8.data());
            std::uint32_t cp = 0;
            // Undoes the UTF-8 encoding. Three bytes are enough, since the set has no character
            // above 0xFFFF.
            if (utf8.size() == 1)
                cp = u[0];
            else if (utf8.size() == 2)
                cp = ((u[0] & 0x1Fu) << 6) | (u[1] & 0x3Fu);
            else if (utf8.size() == 3)
                cp = ((u[0] & 0x0Fu) << 12) | ((u[1] & 0x3Fu) << 6) | (u[2] & 0x3Fu);
            t[c] = cp;
        }
        return t;
    }();
    return table;
}

// Renders each character to one bit per pixel and copies it into the font's own storage, because
// FreeType reuses the face's glyph slot on the next load.
void LoadGlyphs(FontFace& font, FT_Face face, bool synthBold) {
    const auto& cps = CodePoints();
    for (int c = 32; c < 256; ++c) {
        Glyph& g = font.glyphs[c];
        std::uint32_t cp = cps[c];
        // A code point below 0x100 in this range means the conversion found no character and left
        // the byte's own number. Glyph index 0 is the font's missing-glyph box.
        if (cp == 0 || (c >= 0x80 && c < 0xA0 && cp < 0x100))
            cp = 0; // an unassigned position draws as the missing-glyph box
        FT_UInt index = cp ? FT_Get_Char_Index(face, cp) : 0;
        // The no-break space borrows the ordinary space, so it has a width even in a font that
        // does not map it.
        if (c == 32 || c == 0xA0) index = FT_Get_Char_Index(face, 32);
        // A character that cannot be loaded keeps the empty glyph, with no advance.
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) continue;
        FT_GlyphSlot slot = face->glyph;
        if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
            FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
            continue;
        const FT_Bitmap& bm = slot->bitmap;
        // FreeType measures in 64ths of a pixel; adding 32 rounds to the nearest. An advance of
        // 410 (6.4 pixels) gives 442 >> 6 = 6.
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.rows = static_cast<int>(bm.rows);
        g.width = static_cast<int>(bm.width) + (synthBold ? 1 : 0);
        g.bits.assign(static_cast<std::size_t>(g.width) * g.rows, 0);
        for (int y = 0; y < g.rows; ++y) {
            // Rows are pitch bytes apart, which can be more than the width needs because of
            // padding.
            const unsigned char* src = bm.buffer + y * bm.pitch;
            for (int x = 0; x < static_cast<int>(bm.width); ++x) {
                // In a mono bitmap the leftmost pixel is the highest bit: pixel 10 is bit 5 of
                // byte 1.
                bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (src[x >> 3] >> (7 - (x & 7))) & 1
                                                              : src[x] >= 128;
                if (on) {
                    g.bits[static_cast<std::size_t>(y) * g.width + x] = 1;
                    // Emboldening repeats each pixel one column to the right. The extra column in
                    // g.width keeps this write inside the row.
                    if (synthBold) g.bits[static_cast<std::size_t>(y) * g.width + x + 1] = 1;
                }
            }
        }
        if (synthBold && c != 32) ++g.advance;
    }
}

// Without a usable font file the dialogs are drawn in the built-in face,
// each of its pixels a square of scale pixels, so that they stay readable.
// A character it lacks is a box.
void BuiltinGlyphs(FontFace& font, int pixelHeight, bool bold) {
    // Whole multiples only, so the pixels stay square: heights up to 21 give scale 1, and 22 gives
    // 2.
    const int scale = std::max(1, pixelHeight / kDialogFontPixels);
    const int extra = bold ? 1 : 0;
    for (int c = 32; c < 256; ++c) {
        Glyph& g = font.glyphs[c];
        BuiltinGlyphRows rows{};
        bool known = BuiltinGlyph(static_cast<BYTE>(c), &rows);
        if (!known) {
            rows.fill(0);
            for (int y = 0; y < kBuiltinAboveBaseline; ++y)
                rows[y] = y == 0 || y == kBuiltinAboveBaseline - 1 ? 0x1F : 0x11;
        }
        // Proportional: each glyph as wide as its ink and one blank column.
        int first = kBuiltinColumns, last = -1;
        for (std::uint8_t r : rows)
            for (int x = 0; x < kBuiltinColumns; ++x)
                if ((r >> (kBuiltinColumns - 1 - x)) & 1) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        // Without this a blank would keep first = 5 and last = -1 and get a negative advance. With
        // it, a blank advances three columns.
        if (last < 0) first = 0, last = 1; // a blank: the width of a narrow letter
        // Ink in columns 1 to 3 advances 3 - 1 + 2 = 4 columns, the last one blank.
        g.advance = (last - first + 2) * scale + extra;
        // The bitmap keeps all five columns, so the empty ones on the left are pulled back behind
        // the pen and the ink starts at it.
        g.left = -first * scale;
        g.top = kBuiltinAboveBaseline * scale;
        g.width = kBuiltinColumns * scale + extra;
        g.rows = kBuiltinRows * scale;
        g.bits.assign(static_cast<std::size_t>(g.width) * g.rows, 0);
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < kBuiltinColumns * scale; ++x) {
                if (!((rows[y / scale] >> (kBuiltinColumns - 1 - x / scale)) & 1)) continue;
                g.bits[static_cast<std::size_t>(y) * g.width + x] = 1;
                if (bold) g.bits[static_cast<std::size_t>(y) * g.width + x + 1] = 1;
            }
    }
}

// Tries the wanted file, then the regular file with synthetic bold, then the built-in face, so the
// caller gets a font in every case.
std::unique_ptr<FontFace> MakeFont(int pixelHeight, bool bold) {
    auto font = std::make_unique<FontFace>();
    pixelHeight = std::clamp(pixelHeight, 4, 200);
    std::string path = FontFilePath(bold);
    bool synthBold = false;
    if (path.empty() && bold) {
        path = FontFilePath(false);
        synthBold = !path.empty();
    }
    FT_Face face = nullptr;
    if (!path.empty() && Library() && FT_New_Face(Library(), path.c_str(), 0, &face) == 0 &&
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight)) == 0) {
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        const FT_Size_Metrics& m = face->size->metrics;
        // Both are rounded up so that no partial row is cut off. The descender is negative below
        // the baseline: -150 becomes 213 >> 6 = 3 pixels.
        font->metrics.ascent = static_cast<int>((m.ascender + 63) >> 6);
        font->metrics.descent = static_cast<int>((-m.descender + 63) >> 6);
        font->metrics.height = font->metrics.ascent + font->metrics.descent;
        font->metrics.loaded = true;
        LoadGlyphs(*font, face, synthBold);
    } else {
        // Proportions of the default metrics: 11 pixels give ascent 10, descent 3 and height 13.
        // The loaded flag stays false.
        font->metrics.ascent = pixelHeight * 10 / 11;
        font->metrics.descent = std::max(1, pixelHeight * 3 / 11);
        font->metrics.height = font->metrics.ascent + font->metrics.descent;
        BuiltinGlyphs(*font, pixelHeight, bold);
    }
    // Released outside both branches, since the face may have opened and then refused the size.
    if (face) FT_Done_Face(face);
    // Needs the glyphs in place. Adding 32 to a capital gives its small letter, and adding 26,
    // half of 52, rounds the mean: a sum of 300 gives 6. The minimum of 1 holds even if no letter
    // loaded.
    int sum = 0;
    for (int c = 'A'; c <= 'Z'; ++c)
        sum += font->glyphs[c].advance + font->glyphs[c + 32].advance;
    font->metrics.averageWidth = std::max(1, (sum + 26) / 52);
    return font;
}

// Entries are not removed, and each font sits behind its own pointer, so references from GetFont
// stay valid as the map grows.
std::map<std::pair<int, bool>, std::unique_ptr<FontFace>>& Cache() {
    static std::map<std::pair<int, bool>, std::unique_ptr<FontFace>> cache;
    return cache;
}

} // namespace

std::string FontFilePath(bool bold) {
    const FontFiles& files = DialogFontFiles();
    return bold ? files.bold : files.regular;
}

const FontFace& GetFont(int pixelHeight, bool bold) {
    // The key is the height as requested, before MakeFont clamps it to 4 to 200.
    auto key = std::make_pair(pixelHeight, bold);
    auto& cache = Cache();
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, MakeFont(pixelHeight, bold)).first;
    return *it->second;
}

const FontMetrics& MetricsOf(const FontFace& font) {
    return font.metrics;
}

int CharWidth(const FontFace& font, BYTE c) {
    return font.glyphs[c].advance;
}

int TextWidth(const FontFace& font, std::string_view text) {
    int w = 0;
    for (char ch : text)
        w += font.glyphs[static_cast<BYTE>(ch)].advance;
    return w;
}

int DrawTextRun(Surface& surface, const RECT& clip, const FontFace& font, int x, int top,
                std::string_view text, std::uint8_t colour) {
    // The clip is first cut down to the surface; the loops below rely on this for every pixel they
    // write.
    int cl = std::max<int>(clip.left, 0), ct = std::max<int>(clip.top, 0);
    int cr = std::min<int>(clip.right, surface.width),
        cb = std::min<int>(clip.bottom, surface.height);
    int baseline = top + font.metrics.ascent;
    bool drew = false;
    for (char ch : text) {
        const Glyph& g = font.glyphs[static_cast<BYTE>(ch)];
        // With top 20, ascent 10 and a glyph reaching 8 rows above the baseline, the baseline is
        // 30 and the bitmap starts at row 22.
        int gx = x + g.left, gy = baseline - g.top;
        if (gx < cr && gx + g.width > cl && gy < cb && gy + g.rows > ct) {
            // Rows and columns before the clip are skipped by starting inside the bitmap.
            for (int y = std::max(0, ct - gy); y < g.rows && gy + y < cb; ++y) {
                std::uint8_t* row = surface.row(gy + y);
                const std::uint8_t* bits = g.bits.data() + static_cast<std::size_t>(y) * g.width;
                for (int xx = std::max(0, cl - gx); xx < g.width && gx + xx < cr; ++xx)
                    if (bits[xx]) {
                        // Only inked pixels are written, so the background shows through.
                        row[gx + xx] = colour;
                        drew = true;
                    }
            }
        }
        x += g.advance;
        // Stops far beyond the right edge before x can grow without limit; the answer then leaves
        // out the remaining characters.
        if (x > 0x7FFF) break;
    }
    if (drew) surface.dirty = true;
    return x;
}

void DialogBaseUnits(int* baseX, int* baseY) {
    const FontMetrics& m = GetFont(kDialogFontPixels, false).metrics;
    // Either pointer may be null when the caller wants only one unit.
    if (baseX) *baseX = m.averageWidth;
    if (baseY) *baseY = m.height;
}

} // namespace platform
