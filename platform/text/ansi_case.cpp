// Case rules and ordering of Windows-1252 text.
//
// Case: a-z and the accented small letters 0xE0 to 0xFE (except 0xF7, the
// division sign) have their capitals 0x20 lower; 0x9A, 0x9C, 0x9E pair with
// 0x8A, 0x8C, 0x8E; 0xFF pairs with 0x9F. Uppercasing, lowercasing and the
// case-insensitive comparison all use this one table, so a text stored in
// capitals always compares equal to the same text typed in any case.
//
// Order: the comparisons sort as a dictionary does rather than by byte value.
//  1. Primary level, compared first over the whole text: blanks, controls,
//     punctuation and symbols (among themselves by byte value) before digits,
//     digits before letters; a letter with an accent weighs as its base letter
//     (E, e, É, è are one weight), the ligatures and sharp s weigh as two
//     letters (Æ as AE, Œ as OE, ß as SS), thorn sorts after Z, and the
//     superscript digits weigh as digits.
//  2. Secondary level, only when the primary weights are equal: the texts in
//     capitals, byte by byte (so "resume" < "résumé", and "ss" < "ß").
//  3. lstrcmp only: the texts as they are, byte by byte (capitals first).
// A shorter text that is a prefix of a longer one at some level sorts first.
// lstrcmpi answers 0 exactly when the two texts are equal in capitals, and
// lstrcmp exactly when they are equal byte for byte.
#include "platform/text/ansi_case.h"

#include "platform/api/functions.h"

#include <array>
#include <cstddef>

namespace platform {
namespace {

constexpr std::array<BYTE, 256> MakeUpperTable() {
    std::array<BYTE, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = static_cast<BYTE>(c);
    for (int c = 'a'; c <= 'z'; ++c)
        t[c] = static_cast<BYTE>(c - 0x20);
    for (int c = 0xE0; c <= 0xFE; ++c)
        if (c != 0xF7) t[c] = static_cast<BYTE>(c - 0x20);
    t[0x9A] = 0x8A; // s caron
    t[0x9C] = 0x8C; // oe
    t[0x9E] = 0x8E; // z caron
    t[0xFF] = 0x9F; // y diaeresis
    return t;
}

constexpr std::array<BYTE, 256> MakeLowerTable() {
    constexpr std::array<BYTE, 256> upper = MakeUpperTable();
    std::array<BYTE, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = static_cast<BYTE>(c);
    for (int c = 0; c < 256; ++c)
        if (upper[c] != c) t[upper[c]] = static_cast<BYTE>(c);
    return t;
}

constexpr std::array<BYTE, 256> UpperTable = MakeUpperTable();
constexpr std::array<BYTE, 256> LowerTable = MakeLowerTable();

// Primary weights: symbols keep their byte value (1 to 255), digits come at
// 0x100, letters at 0x200 (A = 0, Z = 25, thorn = 26).
constexpr WORD Digit = 0x100;
constexpr WORD Letter = 0x200;

struct Weights {
    WORD w[2];
    int count;
};

// Weights of a character already in capitals.
constexpr Weights PrimaryOf(BYTE c) {
    auto one = [](WORD w) { return Weights{{w, 0}, 1}; };
    auto letter = [](char base) { return static_cast<WORD>(Letter + (base - 'A')); };
    if (c >= '0' && c <= '9') return one(static_cast<WORD>(Digit + (c - '0')));
    if (c >= 'A' && c <= 'Z') return one(letter(static_cast<char>(c)));
    switch (c) {
    case 0xB9: return one(Digit + 1);
    case 0xB2: return one(Digit + 2);
    case 0xB3: return one(Digit + 3);
    case 0xAA: return one(letter('A'));
    case 0xBA: return one(letter('O'));
    case 0x83: return one(letter('F'));
    case 0x8A: return one(letter('S'));
    case 0x8E: return one(letter('Z'));
    case 0x9F: return one(letter('Y'));
    case 0x8C: return Weights{{letter('O'), letter('E')}, 2};
    case 0xC6: return Weights{{letter('A'), letter('E')}, 2};
    case 0xDF: return Weights{{letter('S'), letter('S')}, 2};
    case 0xC7: return one(letter('C'));
    case 0xD0: return one(letter('D'));
    case 0xD1: return one(letter('N'));
    case 0xD8: return one(letter('O'));
    case 0xDD: return one(letter('Y'));
    case 0xDE: return one(Letter + 26);
    default: break;
    }
    if (c >= 0xC0 && c <= 0xC5) return one(letter('A'));
    if (c >= 0xC8 && c <= 0xCB) return one(letter('E'));
    if (c >= 0xCC && c <= 0xCF) return one(letter('I'));
    if ((c >= 0xD2 && c <= 0xD6)) return one(letter('O'));
    if (c >= 0xD9 && c <= 0xDC) return one(letter('U'));
    return one(c);
}

constexpr std::array<Weights, 256> MakePrimaryTable() {
    std::array<Weights, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = PrimaryOf(UpperTable[c]);
    return t;
}

constexpr std::array<Weights, 256> PrimaryTable = MakePrimaryTable();

const BYTE* Bytes(LPCSTR s) {
    static const BYTE empty = 0;
    return s ? reinterpret_cast<const BYTE*>(s) : &empty;
}

// Walks the primary weights of a text, one weight at a time.
class PrimaryWalker {
  public:
    explicit PrimaryWalker(const BYTE* s) : s_(s) {}
    // The next weight, or 0 at the end of the text.
    WORD next() {
        if (pending_ < current_.count) return current_.w[pending_++];
        if (*s_ == 0) return 0;
        current_ = PrimaryTable[*s_++];
        pending_ = 1;
        return current_.w[0];
    }

  private:
    const BYTE* s_;
    Weights current_{{0, 0}, 0};
    int pending_ = 0;
};

INT16 Sign(int d) {
    return static_cast<INT16>(d < 0 ? -1 : (d > 0 ? 1 : 0));
}

int ComparePrimary(const BYTE* a, const BYTE* b) {
    PrimaryWalker wa(a), wb(b);
    for (;;) {
        WORD x = wa.next(), y = wb.next();
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

template <typename Map> int CompareBytes(const BYTE* a, const BYTE* b, Map map) {
    for (;; ++a, ++b) {
        BYTE x = map(*a), y = map(*b);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

} // namespace

BYTE AnsiUpperByte(BYTE c) {
    return UpperTable[c];
}
BYTE AnsiLowerByte(BYTE c) {
    return LowerTable[c];
}
bool IsAnsiAlpha(BYTE c) {
    return UpperTable[c] != LowerTable[c] || c == 0xDF || c == 0xB5 || c == 0x83 || c == 0xAA ||
           c == 0xBA;
}

} // namespace platform

LPSTR AnsiUpper(LPSTR text) {
    if (!text) return nullptr;
    for (char* p = text; *p; ++p)
        *p = static_cast<char>(platform::AnsiUpperByte(static_cast<BYTE>(*p)));
    return text;
}

LPSTR AnsiLower(LPSTR text) {
    if (!text) return nullptr;
    for (char* p = text; *p; ++p)
        *p = static_cast<char>(platform::AnsiLowerByte(static_cast<BYTE>(*p)));
    return text;
}

INT16 lstrcmpi(LPCSTR a, LPCSTR b) {
    using namespace platform;
    const BYTE* x = Bytes(a);
    const BYTE* y = Bytes(b);
    if (int d = ComparePrimary(x, y)) return Sign(d);
    return Sign(CompareBytes(x, y, [](BYTE c) { return UpperTable[c]; }));
}

INT16 lstrcmp(LPCSTR a, LPCSTR b) {
    using namespace platform;
    const BYTE* x = Bytes(a);
    const BYTE* y = Bytes(b);
    if (int d = ComparePrimary(x, y)) return Sign(d);
    if (int d = CompareBytes(x, y, [](BYTE c) { return UpperTable[c]; })) return Sign(d);
    return Sign(CompareBytes(x, y, [](BYTE c) { return c; }));
}

INT16 lstrlen(LPCSTR text) {
    if (!text) return 0;
    std::size_t n = 0;
    while (text[n] && n < 0x7FFF)
        ++n;
    return static_cast<INT16>(n);
}

LPSTR lstrcpy(LPSTR dest, LPCSTR src) {
    if (!dest) return nullptr;
    if (!src) src = "";
    char* d = dest;
    while ((*d++ = *src++) != 0) {
    }
    return dest;
}

LPSTR lstrcat(LPSTR dest, LPCSTR src) {
    if (!dest) return nullptr;
    char* d = dest;
    while (*d)
        ++d;
    lstrcpy(d, src);
    return dest;
}
