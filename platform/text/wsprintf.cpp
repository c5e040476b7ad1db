/*
 * Turns a format and its arguments into text in the caller's buffer. wvsprintf walks the format
 * once: plain characters go straight to Output, while a percent sign gathers flags, width,
 * precision and size into a Conversion, which emitNumber or emitPadded then lays out. Output alone
 * holds the length limit, so the other code may emit as much as it likes. Its finish must come
 * last, as it writes the terminating zero.
 */
#include "platform/text/wsprintf.h"

#include <cstddef>
#include <cstdint>

#include "platform/api/functions.h"

namespace {

// Appends to a fixed buffer and silently drops whatever would pass the limit.
class Output {
  public:
    explicit Output(char* buffer) : buffer_(buffer) {}
    void put(char c) {
        // Stops at 1023 characters so that finish has room for the zero; dropped characters are
        // not counted in the length.
        if (length_ < WSPRINTF_LIMIT - 1) buffer_[length_++] = c;
    }
    void repeat(char c, int count) {
        for (int i = 0; i < count; ++i)
            put(c);
    }
    INT16 finish() {
        buffer_[length_] = '\0';
        return static_cast<INT16>(length_);
    }

  private:
    char* buffer_;
    int length_ = 0;
};

// A precision of -1 means none was given, which differs from 0: %.0d and %.d print nothing for the
// value 0.
struct Conversion {
    bool left = false;
    bool zero = false;
    bool alternate = false;
    int width = 0;
    int precision = -1;
};

// Reads a decimal count from the format; large numbers are capped, since
// nothing wider than the output can show anyway.
int readCount(const char*& p) {
    int value = 0;
    while (*p >= '0' && *p <= '9') {
        // Tested before the step, so the value cannot pass 10239 (1023 * 10 + 9). Further digits
        // are still skipped, or they would be taken for the conversion letter.
        if (value < WSPRINTF_LIMIT) value = value * 10 + (*p - '0');
        ++p;
    }
    return value;
}

void emitPadded(Output& out, const Conversion& conv, const char* prefix, int prefixLength,
                const char* body, int bodyLength, int zeros) {
    int total = prefixLength + zeros + bodyLength;
    int pad = conv.width > total ? conv.width - total : 0;
    // As in C, a precision or left alignment turns zero padding off.
    bool zeroPad = conv.zero && !conv.left && conv.precision < 0;
    // Blanks go before the sign and zeros after it: -42 gives "   -42" with %6d and "-00042" with
    // %06d.
    if (!conv.left && !zeroPad) out.repeat(' ', pad);
    for (int i = 0; i < prefixLength; ++i)
        out.put(prefix[i]);
    if (zeroPad) out.repeat('0', pad);
    out.repeat('0', zeros);
    for (int i = 0; i < bodyLength; ++i)
        out.put(body[i]);
    if (conv.left) out.repeat(' ', pad);
}

void emitNumber(Output& out, const Conversion& conv, std::uint32_t magnitude, bool negative,
                unsigned base, bool upper) {
    // Filled lowest digit first and turned round below. Sixteen places are enough: 32 bits need at
    // most ten decimal digits, and the zeros of a precision are never stored here.
    char digits[16];
    int count = 0;
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // A precision of 0 prints nothing for the value 0.
    if (!(magnitude == 0 && conv.precision == 0)) {
        do {
            digits[count++] = set[magnitude % base];
            magnitude /= base;
        } while (magnitude != 0);
    }
    char body[16];
    for (int i = 0; i < count; ++i)
        body[i] = digits[count - 1 - i];

    char prefix[2];
    int prefixLength = 0;
    // The value 0 gets no 0x. The count is tested before body[0], which is unset when a precision
    // of 0 left no digit.
    if (negative) {
        prefix[prefixLength++] = '-';
    } else if (conv.alternate && base == 16 && count > 0 && !(count == 1 && body[0] == '0')) {
        prefix[prefixLength++] = '0';
        prefix[prefixLength++] = upper ? 'X' : 'x';
    }
    int zeros = conv.precision > count ? conv.precision - count : 0;
    emitPadded(out, conv, prefix, prefixLength, body, count, zeros);
}

} // namespace

INT16 wvsprintf(LPSTR buffer, LPCSTR format, std::va_list args) {
    if (buffer == nullptr) return 0;
    Output out(buffer);
    if (format == nullptr) return out.finish();

    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            out.put(*p);
            continue;
        }
        const char* start = p++;
        Conversion conv;
        // Zeros here are flags, so a width starts at its first nonzero digit: %-08d sets left,
        // zero and a width of 8.
        for (;; ++p) {
            if (*p == '-')
                conv.left = true;
            else if (*p == '0')
                conv.zero = true;
            else if (*p == '#')
                conv.alternate = true;
            else
                break;
        }
        conv.width = readCount(p);
        if (*p == '.') {
            ++p;
            conv.precision = readCount(p);
        }
        bool isLong = false;
        if (*p == 'l' || *p == 'L') {
            isLong = true;
            ++p;
        }
        switch (*p) {
        case 'd':
        case 'i': {
            // Without l the int is cut to its low 16 bits, so 40000 prints as -25536.
            std::int32_t v = isLong ? va_arg(args, LONG) : static_cast<INT16>(va_arg(args, int));
            bool negative = v < 0;
            // Negated as unsigned, since -2147483648 has no positive 32-bit counterpart.
            std::uint32_t magnitude =
                negative ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
            emitNumber(out, conv, magnitude, negative, 10, false);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            std::uint32_t v =
                isLong ? va_arg(args, DWORD) : static_cast<WORD>(va_arg(args, unsigned int));
            emitNumber(out, conv, v, false, *p == 'u' ? 10 : 16, *p == 'X');
            break;
        }
        case 'c': {
            char c = static_cast<char>(va_arg(args, int));
            conv.zero = false;
            emitPadded(out, conv, nullptr, 0, &c, 1, 0);
            break;
        }
        case 's': {
            const char* s = va_arg(args, const char*);
            if (s == nullptr) s = "(null)";
            int length = 0;
            // Never read past the precision: the text need not be terminated there.
            while ((conv.precision < 0 || length < conv.precision) && length < WSPRINTF_LIMIT &&
                   s[length] != '\0')
                ++length;
            // Texts are padded with blanks even under the 0 flag.
            conv.zero = false;
            emitPadded(out, conv, nullptr, 0, s, length, 0);
            break;
        }
        case '\0':
            // A lone "%" at the end: print what was there and stop.
            for (const char* q = start; *q != '\0'; ++q)
                out.put(*q);
            // Returns here, as the loop's own step would move past the terminating zero.
            return out.finish();
        // Takes no argument; the second sign of %% is printed here too.
        default: out.put(*p); break;
        }
    }
    return out.finish();
}

INT16 wsprintf(LPSTR buffer, LPCSTR format, ...) {
    std::va_list args;
    va_start(args, format);
    INT16 length = wvsprintf(buffer, format, args);
    va_end(args);
    return length;
}
