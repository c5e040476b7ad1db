/*
 * Takes profile text apart, into lines and then into headers and key lines, and checks names and
 * texts against the same grammar. The parsers copy nothing: they hand out views into the caller's
 * data, which must outlive them. FoldedName builds a string of its own instead.
 */
#include "platform/profile/profile_syntax.h"

#include "platform/text/ansi_case.h"

#include <cstring>

namespace platform::profile {

namespace {

BYTE FoldCase(char c) {
    return AnsiUpperByte(static_cast<BYTE>(c));
}

} // namespace

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Folding maps one byte to one byte, so names of unequal length can't match. Blanks count here,
// unlike in FoldedName.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

std::string FoldedName(std::string_view name) {
    name = Trim(name);
    std::string folded(name.size(), '\0');
    for (std::size_t i = 0; i < name.size(); ++i)
        folded[i] = static_cast<char>(FoldCase(name[i]));
    return folded;
}

std::string_view ByteOrderMarkOf(std::string_view data) {
    return data.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark
                                                                   : std::string_view();
}

std::vector<LineView> SplitLines(std::string_view data) {
    data.remove_prefix(ByteOrderMarkOf(data).size());
    std::vector<LineView> lines;
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t nl = data.find('\n', start);
        if (nl == std::string_view::npos) {
            lines.push_back({data.substr(start), {}});
            break;
        }
        std::size_t end = nl;
        // The test against start keeps a line feed at the very front from looking before the data.
        // Only one carriage return joins the ending: "a\r\r\n" has the text "a\r".
        if (end > start && data[end - 1] == '\r') --end;
        lines.push_back({data.substr(start, end - start), data.substr(end, nl + 1 - end)});
        start = nl + 1;
    }
    return lines;
}

bool SectionName(std::string_view text, std::string_view* name) {
    std::string_view t = Trim(text);
    if (t.empty() || t.front() != '[') return false;
    t.remove_prefix(1);
    std::size_t close = t.find(']');
    // The first bracket closes, so "[a]b]" is named a; "[]" is still a header, with an empty name.
    if (close != std::string_view::npos) t = t.substr(0, close);
    *name = Trim(t);
    return true;
}

bool KeyLine(std::string_view text, std::string_view* key, std::string_view* value) {
    std::string_view t = Trim(text);
    if (t.empty() || t.front() == ';' || t.front() == '[') return false;
    // The first sign splits: a=b=c gives key a and value b=c.
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    *key = Trim(t.substr(0, eq));
    if (key->empty()) return false;
    std::string_view v = Trim(t.substr(eq + 1));
    std::size_t nul = v.find('\0');
    // Blanks before the NUL lay inside the text at the first trim, so what is left is trimmed
    // again.
    if (nul != std::string_view::npos) v = Trim(v.substr(0, nul));
    *value = v;
    return true;
}

namespace {

bool OneLineName(const char* s) {
    for (; *s; ++s)
        if (*s == '\n' || *s == '\r') return false;
    return true;
}

} // namespace

// Only a line feed ends a line: a carriage return inside a value is kept,
// as a value read from a file can hold one.
bool SafeText(const char* s) {
    return !std::strchr(s, '\n');
}

bool SafeSection(const char* s) {
    // SectionName would end the name at a closing bracket, so "a]b" would come back as a.
    return OneLineName(s) && !std::strchr(s, ']') && !Trim(s).empty();
}

bool SafeKey(const char* s) {
    // Tested as KeyLine sees it, without outer blanks: " ;a" is refused because it would read as a
    // comment, while "a;b" passes.
    std::string_view k = Trim(s);
    return OneLineName(s) && !k.empty() && k.find('=') == std::string_view::npos &&
           k.front() != ';' && k.front() != '[';
}

} // namespace platform::profile
