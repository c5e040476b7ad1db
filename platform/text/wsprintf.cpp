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

struct Spec {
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
        if (value < WSPRINTF_LIMIT) value = value * 10 + (*p - '0');
        ++p;
    }
    return value;
}

void emitPadded(Output& out, const Spec& spec, const char* prefix, int prefixLength,
                const char* body, int bodyLength, int zeros) {
    int total = prefixLength + zeros + bodyLength;
    int pad = spec.width > total ? spec.width - total : 0;
    // As in C, a precision or left alignment turns zero padding off.
    bool zeroPad = spec.zero && !spec.left && spec.precision < 0;
    if (!spec.left && !zeroPad) out.repeat(' ', pad);
    for (int i = 0; i < prefixLength; ++i)
        out.put(prefix[i]);
    if (zeroPad) out.repeat('0', pad);
    out.repeat('0', zeros);
    for (int i = 0; i < bodyLength; ++i)
        out.put(body[i]);
    if (spec.left) out.repeat(' ', pad);
}

void emitNumber(Output& out, const Spec& spec, std::uint32_t magnitude, bool negative,
                unsigned base, bool upper) {
    char digits[16];
    int count = 0;
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // A precision of 0 prints nothing for the value 0.
    if (!(magnitude == 0 && spec.precision == 0)) {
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
    if (negative) {
        prefix[prefixLength++] = '-';
    } else if (spec.alternate && base == 16 && count > 0 && !(count == 1 && body[0] == '0')) {
        prefix[prefixLength++] = '0';
        prefix[prefixLength++] = upper ? 'X' : 'x';
    }
    int zeros = spec.precision > count ? spec.precision - count : 0;
    emitPadded(out, spec, prefix, prefixLength, body, count, zeros);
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
        Spec spec;
        for (;; ++p) {
            if (*p == '-')
                spec.left = true;
            else if (*p == '0')
                spec.zero = true;
            else if (*p == '#')
                spec.alternate = true;
            else
                break;
        }
        spec.width = readCount(p);
        if (*p == '.') {
            ++p;
            spec.precision = readCount(p);
        }
        bool isLong = false;
        if (*p == 'l' || *p == 'L') {
            isLong = true;
            ++p;
        }
        switch (*p) {
        case 'd':
        case 'i': {
            std::int32_t v = isLong ? va_arg(args, LONG) : static_cast<INT16>(va_arg(args, int));
            bool negative = v < 0;
            std::uint32_t magnitude =
                negative ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
            emitNumber(out, spec, magnitude, negative, 10, false);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            std::uint32_t v =
                isLong ? va_arg(args, DWORD) : static_cast<WORD>(va_arg(args, unsigned int));
            emitNumber(out, spec, v, false, *p == 'u' ? 10 : 16, *p == 'X');
            break;
        }
        case 'c': {
            char c = static_cast<char>(va_arg(args, int));
            spec.zero = false;
            emitPadded(out, spec, nullptr, 0, &c, 1, 0);
            break;
        }
        case 's': {
            const char* s = va_arg(args, const char*);
            if (s == nullptr) s = "(null)";
            int length = 0;
            // Never read past the precision: the text need not be terminated there.
            while ((spec.precision < 0 || length < spec.precision) && length < WSPRINTF_LIMIT &&
                   s[length] != '\0')
                ++length;
            spec.zero = false;
            emitPadded(out, spec, nullptr, 0, s, length, 0);
            break;
        }
        case '\0':
            // A lone "%" at the end: print what was there and stop.
            for (const char* q = start; *q != '\0'; ++q)
                out.put(*q);
            return out.finish();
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
