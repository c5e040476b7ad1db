// Fuzz target: several changes made as one transaction. The input is a count,
// three control bytes per change (kind and names, as in the profile target,
// plus a value) and then a settings file. The oracle: the changes applied to
// one document, with its indexes carried from change to change, give exactly
// the bytes of the same changes made one by one, each on a fresh parse of
// the file the one before left; with a control bit, the real transaction on
// a real file gives those bytes too.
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
#include <sstream>
#include <string>
#include <vector>

using namespace platform::profile;

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "transaction oracle failed: %s\n", what);
        std::abort();
    }
}

const char* const kSections[] = {"a", "A", "b", "ScreenSaver.Bez"};
const char* const kKeys[] = {"k", "K", "j", "SAVED_0", "SAVED_1"};
const char* const kValues[] = {"1", "", " v ", "x\ry", "2", "z\r"};

struct Change {
    int kind; // 0 set, 1 delete key, 2 delete section
    std::string section, key, value;
};

void Apply(ProfileDocument& d, const Change& c) {
    if (c.kind == 0)
        d.Set(c.section, c.key, c.value);
    else if (c.kind == 1)
        d.DeleteKey(c.section, c.key);
    else
        d.DeleteSection(c.section);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t count = 1 + bytes[0] % 12;
    const bool viaFile = (bytes[0] & 0x80) != 0;
    if (size < 1 + 3 * count) return 0;
    const std::string before(reinterpret_cast<const char*>(bytes + 1 + 3 * count),
                             size - 1 - 3 * count);
    if (before.size() > 65536) return 0;

    ProfileIndex index(before);
    const auto [sections, keys] = GatherFuzzNames(index, kSections, kKeys);
    std::vector<Change> changes;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* c = bytes + 1 + 3 * i;
        Change ch{c[0] % 3, sections[c[1] % sections.size()], keys[c[2] % keys.size()],
                  kValues[(c[0] >> 2) % std::size(kValues)]};
        if (ch.section.find('\0') != std::string::npos || ch.key.find('\0') != std::string::npos)
            continue;
        if (!SafeSection(ch.section.c_str()) || (ch.kind != 2 && !SafeKey(ch.key.c_str())))
            continue;
        changes.push_back(std::move(ch));
    }

    std::string oneByOne = before;
    for (const Change& c : changes) {
        ProfileDocument d(oneByOne);
        Apply(d, c);
        oneByOne = d.Text();
    }
    ProfileDocument together(before);
    for (const Change& c : changes)
        Apply(together, c);
    Check(together.Text() == oneByOne, "the changes together differ from one by one");

    if (viaFile) {
        const std::string path = FuzzTempDir("transaction") + "/control.ini";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << before;
        platform::ProfileTransaction t(path.c_str());
        for (const Change& c : changes)
            Check(t.Write(c.section.c_str(), c.kind == 2 ? nullptr : c.key.c_str(),
                          c.kind == 0 ? c.value.c_str() : nullptr),
                  "a safe change was refused");
        Check(t.Commit(), "the transaction on a plain file failed");
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        Check(s.str() == oneByOne, "the file holds other bytes than the changes one by one");
    }
    return 0;
}
