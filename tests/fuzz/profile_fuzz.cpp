// Fuzz target: the profile reader and writer. The input is a few control
// bytes and then a settings file; the control bytes pick one write (set a
// key, delete a key, delete a section) with names taken from a small list or
// from the file itself. The oracle: the write changes only the lines it
// owns, every other byte stays as it was, and every other key reads as
// before; the same write made through the real file gives the same bytes.
#include "fuzz_names.h"
#include "fuzz_temp_dir.h"
#include "platform/platform.h"
#include "platform/profile/profile.h"
#include "platform/profile/profile_document.h"
#include "platform/profile/profile_index.h"
#include "platform/profile/profile_syntax.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace platform::profile;

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "profile oracle failed: %s\n", what);
        std::abort();
    }
}

const char* const kSections[] = {"a", "A", " a ", "ScreenSaver.Bez", "b", "\xE9t\xE9"};
const char* const kKeys[] = {"k", "K", " k ", "SAVED_0", "x y", "Beziers", "\xC9"};
const char* const kValues[] = {"1", "",         " v ",  "value with = and ; and [x]",
                               "2", "\xFF\xFE", "a\rb", "x\r"};

enum class Op { Set, DeleteKey, DeleteSection };

struct Line {
    std::string text, ending;
};

std::vector<Line> Lines(std::string_view data) {
    std::vector<Line> out;
    for (const LineView& l : SplitLines(data))
        out.push_back({std::string(l.text), std::string(l.ending)});
    return out;
}

// Which lines of a file belong to the write: for a key, its lines in the
// first section of the name (only the first of them for a set); for a
// section, every line of every section of that name.
std::vector<bool> Owned(const std::vector<Line>& lines, Op op, std::string_view section,
                        std::string_view key) {
    std::vector<bool> owned(lines.size(), false);
    bool seenFirst = false, inFirst = false, inAny = false, tookOne = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view name;
        if (SectionName(lines[i].text, &name)) {
            bool same = SameName(name, Trim(section));
            inFirst = same && !seenFirst;
            seenFirst = seenFirst || same;
            inAny = same;
            if (op == Op::DeleteSection) owned[i] = same;
            continue;
        }
        if (op == Op::DeleteSection) {
            owned[i] = inAny;
            continue;
        }
        std::string_view k, v;
        if (inFirst && KeyLine(lines[i].text, &k, &v) && SameName(k, Trim(key))) {
            if (op == Op::Set && tookOne) continue;
            owned[i] = true;
            tookOne = true;
        }
    }
    return owned;
}

// What every (first section, key) pair reads, by folded names.
std::map<std::pair<std::string, std::string>, std::string> Reading(const std::string& data) {
    ProfileIndex index(data);
    std::map<std::pair<std::string, std::string>, std::string> out;
    for (std::string_view s : index.SectionNames())
        if (const auto* keys = index.KeyNames(s))
            for (std::string_view k : *keys)
                out[{FoldedName(s), FoldedName(k)}] = std::string(*index.Value(s, k));
    return out;
}

std::string ThroughTheFile(const std::string& before, Op op, const char* section, const char* key,
                           const char* value) {
    const std::string path = FuzzTempDir("profile") + "/control.ini";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << before;
    BOOL ok = WritePrivateProfileString(section, op == Op::DeleteSection ? nullptr : key,
                                        op == Op::Set ? value : nullptr, path.c_str());
    Check(ok == TRUE, "a write to a plain file failed");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 4) return 0;
    const std::uint8_t* control = bytes;
    const std::string before(reinterpret_cast<const char*>(bytes + 4), size - 4);
    if (before.size() > 65536) return 0;

    // Names from the list, or from the file when the control byte says so.
    ProfileIndex index(before);
    const auto [sections, keys] = GatherFuzzNames(index, kSections, kKeys);
    const Op op = static_cast<Op>(control[0] % 3);
    const bool viaFile = (control[0] & 0x80) != 0;
    const std::string section = sections[control[1] % sections.size()];
    const std::string key = keys[control[2] % keys.size()];
    const std::string value = kValues[control[3] % std::size(kValues)];
    if (section.find('\0') != std::string::npos || key.find('\0') != std::string::npos) return 0;
    if (!SafeSection(section.c_str()) || (op != Op::DeleteSection && !SafeKey(key.c_str())))
        return 0;

    ProfileDocument document(before);
    if (op == Op::Set)
        document.Set(section, key, value);
    else if (op == Op::DeleteKey)
        document.DeleteKey(section, key);
    else
        document.DeleteSection(section);
    const std::string after = document.Text();

    // The byte-order mark and the foreign lines, in order, byte for byte;
    // only the very last line may gain or lose its final newline.
    Check(ByteOrderMarkOf(before) == ByteOrderMarkOf(after), "the byte-order mark changed");
    const std::vector<Line> oldLines = Lines(before), newLines = Lines(after);
    const std::vector<bool> oldOwned = Owned(oldLines, op, section, key);
    const std::vector<bool> newOwned = Owned(newLines, op, section, key);
    std::vector<Line> oldForeign, newForeign;
    for (std::size_t i = 0; i < oldLines.size(); ++i)
        if (!oldOwned[i]) oldForeign.push_back(oldLines[i]);
    std::size_t newSectionHeaders = 0;
    for (std::size_t i = 0; i < newLines.size(); ++i) {
        std::string_view name;
        // A section the write had to make is its own too.
        if (op == Op::Set && index.KeyNames(section) == nullptr &&
            SectionName(newLines[i].text, &name) && SameName(name, Trim(section))) {
            ++newSectionHeaders;
            continue;
        }
        if (!newOwned[i]) newForeign.push_back(newLines[i]);
    }
    Check(newSectionHeaders <= 1, "more than one section made");
    Check(oldForeign.size() == newForeign.size(), "a foreign line came or went");
    for (std::size_t i = 0; i < oldForeign.size(); ++i) {
        Check(oldForeign[i].text == newForeign[i].text, "a foreign line changed");
        Check(oldForeign[i].ending == newForeign[i].ending || i + 1 == oldForeign.size(),
              "a foreign line ending changed");
    }
    // The write's own lines.
    std::size_t owned = 0;
    for (std::size_t i = 0; i < newLines.size(); ++i)
        if (newOwned[i]) {
            ++owned;
            std::string_view k, v;
            Check(KeyLine(newLines[i].text, &k, &v), "the written line is no key line");
        }
    Check(op == Op::Set ? owned == 1 : owned == 0, "the write's own lines are wrong");

    // Reading: the key as written, everything else as before.
    auto was = Reading(before), is = Reading(after);
    const std::pair<std::string, std::string> target{FoldedName(section), FoldedName(key)};
    for (auto& [place, text] : was) {
        bool gone = op == Op::DeleteSection ? place.first == target.first : place == target;
        if (gone) continue;
        auto it = is.find(place);
        Check(it != is.end() && it->second == text, "another key reads differently");
    }
    ProfileIndex afterIndex(after);
    const std::string_view* read = afterIndex.Value(section, key);
    if (op == Op::Set) {
        std::string expected(Trim(value));
        Check(read && *read == expected, "the written value does not read back");
    } else if (op == Op::DeleteKey) {
        Check(!read, "a deleted key still reads");
    } else {
        Check(afterIndex.KeyNames(section) == nullptr, "a deleted section is still there");
    }

    // The same write again changes nothing more.
    ProfileDocument again(after);
    if (op == Op::Set)
        again.Set(section, key, value);
    else if (op == Op::DeleteKey)
        again.DeleteKey(section, key);
    else
        again.DeleteSection(section);
    Check(again.Text() == after, "the same write twice changed more");

    if (viaFile) {
        Check(ThroughTheFile(before, op, section.c_str(), key.c_str(), value.c_str()) == after,
              "the file holds other bytes than the write in memory");
    }
    return 0;
}
