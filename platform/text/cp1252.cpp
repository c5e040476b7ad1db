// Conversions through the C library's iconv; it knows the set's upper half.
#include "platform/text/cp1252.h"

#include <array>
#include <cerrno>
#include <iconv.h>

namespace platform {
namespace {

// The upper half's code points, read once from iconv.
const std::array<char32_t, 256>& CodePoints() {
    // Built on the first call and shared by reference afterwards, so iconv is opened once however
    // much text is converted.
    static const std::array<char32_t, 256> table = [] {
        std::array<char32_t, 256> t{};
        // Each byte starts as its own number. That is already right outside 0x80 to 0x9F, and it
        // is what remains for a byte iconv rejects or when iconv cannot be opened.
        for (int i = 0; i < 256; ++i)
            t[static_cast<std::size_t>(i)] = static_cast<char32_t>(i);
        iconv_t cd = iconv_open("UTF-32LE", "WINDOWS-1252");
        if (cd == reinterpret_cast<iconv_t>(-1)) return t;
        for (int i = 0x80; i < 0xA0; ++i) {
            char in = static_cast<char>(i);
            unsigned char out[4] = {};
            char* inp = &in;
            char* outp = reinterpret_cast<char*>(out);
            std::size_t inLeft = 1, outLeft = 4;
            // A call with null buffers resets the descriptor, so a byte that failed cannot affect
            // the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // Accepted only when a whole four-byte unit was written. Byte 0x80 comes out as AC 20
            // 00 00, low byte first, which assembles to 0x20AC.
            if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<std::size_t>(-1) &&
                outLeft == 0)
                t[static_cast<std::size_t>(i)] =
                    static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
        }
        iconv_close(cd);
        return t;
    }();
    return table;
}

// The lead byte carries the length and the top bits, and each following byte carries six more.
// 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// One code point from UTF-8 at text[i]; false for a malformed sequence,
// which is then skipped one byte at a time.
bool NextCodePoint(std::string_view text, std::size_t& i, char32_t& cp) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // A continuation byte (10xxxxxx) or 0xF8 and above cannot start a sequence and gets length 0.
    std::size_t len = c < 0x80         ? 1
                      : (c >> 5) == 6  ? 2
                      : (c >> 4) == 14 ? 3
                      : (c >> 3) == 30 ? 4
                                       : 0;
    if (len == 0 || i + len > text.size()) {
        ++i;
        return false;
    }
    // The mask strips the length bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    cp = len == 1 ? c : static_cast<char32_t>(c & (0x7F >> len));
    for (std::size_t k = 1; k < len; ++k) {
        unsigned char d = static_cast<unsigned char>(text[i + k]);
        // Only the lead byte is skipped, because the byte that broke the sequence may itself start
        // a valid character.
        if ((d & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    // Smallest value each length may encode. C0 80 decodes to 0, below 0x80, and is refused as
    // overlong; surrogates and values above 0x10FFFF are refused too. The whole sequence is passed
    // over in these cases.
    static const char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    i += len;
    return cp >= minimum[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

} // namespace

char32_t Cp1252CodePoint(unsigned char byte) {
    return CodePoints()[byte];
}

std::string Utf8ToCp1252(std::string_view utf8) {
    const auto& table = CodePoints();
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        if (!NextCodePoint(utf8, i, cp)) continue;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        for (int b = 0x80; b < 0xA0; ++b) {
            // The 0x100 limit keeps out table entries that merely hold their own number, so the
            // control codes U+0080 to U+009F produce no output.
            if (table[static_cast<std::size_t>(b)] == cp && cp >= 0x100) {
                out += static_cast<char>(b);
                break;
            }
        }
    }
    return out;
}

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // The cast to unsigned char matters where char is signed: a byte above 0x7F would otherwise
    // become a huge index.
    for (char c : text)
        AppendUtf8(out, Cp1252CodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::u32string Cp1252ToUtf32(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (char c : text)
        out += Cp1252CodePoint(static_cast<unsigned char>(c));
    return out;
}

} // namespace platform
