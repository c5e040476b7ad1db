// The platform's 8-bit character set is Windows-1252. Text comes in from the
// desktop as UTF-8 and goes out to it (titles, fonts) the same way.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// UTF-8 to Windows-1252; a character that the set does not have, and bytes
// that are not UTF-8, are left out.
std::string Utf8ToCp1252(std::string_view utf8);
// Windows-1252 to UTF-8 and to code points. The five byte values that the
// set leaves undefined stand for the control characters of the same number.
std::string Cp1252ToUtf8(std::string_view text);
std::u32string Cp1252ToUtf32(std::string_view text);
// The code point of one byte.
char32_t Cp1252CodePoint(unsigned char byte);

} // namespace platform
