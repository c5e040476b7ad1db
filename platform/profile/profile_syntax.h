// The line syntax of profile (INI) files, shared by the reader and the
// writer so that both see the same sections and keys.
#pragma once

#include "platform/platform.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform::profile {

bool IsBlank(char c);
std::string_view Trim(std::string_view s);

// Names compare without regard to case in the platform's character set.
bool SameName(std::string_view a, std::string_view b);
// The name as a key for look-ups: trimmed and folded to capitals.
std::string FoldedName(std::string_view name);

// One line of a file: its text without the terminator, and the terminator as
// it was ("\r\n", "\n", or nothing on a last line without one).
struct LineView {
    std::string_view text;
    std::string_view ending;
};

// A byte-order mark that an editor put at the start: kept, but not part of
// the first line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
std::string_view ByteOrderMarkOf(std::string_view data);

std::vector<LineView> SplitLines(std::string_view data);

// A section header "[name]" (blanks around it allowed); a header without its
// closing bracket names the rest of the line.
bool SectionName(std::string_view text, std::string_view* name);

// A key line "name=value" with its trimmed name and value (cut at a NUL, as
// the callers' zero-terminated buffers would cut it). Comments (";"),
// headers and lines without "=" are not key lines.
bool KeyLine(std::string_view text, std::string_view* key, std::string_view* value);

// Names or texts that would end their line or open another are refused: a
// line feed anywhere, and a carriage return in a name.
bool SafeText(const char* s);
bool SafeSection(const char* s);
bool SafeKey(const char* s);

} // namespace platform::profile
