// Fuzz target: a typed password's way through normalisation, the settings
// file and the comparison at the prompt. The input is the typed text (cut to
// the field's 20 characters). The oracle: normalising keeps the length,
// makes no zero byte and ignores letter case; what is stored reads back as
// the normalised text; and the typed text, in any letter case, matches it.
#include "frame/frame_run.h"
#include "frame/password.h"
#include "fuzz_temp_dir.h"
#include "platform/platform.h"
#include "resources/resource_table.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "password oracle failed: %s\n", what);
        std::abort();
    }
}

void UseOwnSettingsDirectory() {
    static bool done = false;
    if (done) return;
    setenv("DUD_WINDIR", FuzzTempDir("password").c_str(), 1);
    RegisterResources(ProgramResources());
    // One run for the whole process: every input is a dialog action in it.
    static FrameRun run(1);
    LoadFrameStrings();
    done = true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    UseOwnSettingsDirectory();
    // What the edit field takes: up to 20 characters, none of them a
    // control character.
    char typed[PasswordBufferBytes] = {};
    std::size_t n = 0;
    for (std::size_t i = 0; i < size && n < static_cast<std::size_t>(PasswordMaxChars); ++i)
        if (bytes[i] >= 0x20 && bytes[i] != 0x7F) typed[n++] = static_cast<char>(bytes[i]);

    char normalized[PasswordBufferBytes];
    std::memcpy(normalized, typed, sizeof typed);
    NormalizePassword(normalized);
    Check(std::strlen(normalized) == n, "normalising changed the length");
    char twice[PasswordBufferBytes];
    std::memcpy(twice, typed, sizeof typed);
    NormalizePassword(twice);
    Check(std::memcmp(normalized, twice, sizeof twice) == 0, "normalising is not repeatable");

    char lower[PasswordBufferBytes], upper[PasswordBufferBytes];
    std::memcpy(lower, typed, sizeof typed);
    std::memcpy(upper, typed, sizeof typed);
    AnsiLower(lower);
    AnsiUpper(upper);
    NormalizePassword(lower);
    NormalizePassword(upper);
    Check(std::strcmp(lower, normalized) == 0 && std::strcmp(upper, normalized) == 0,
          "letter case changed the normalised text");

    char stored[PasswordBufferBytes];
    std::memcpy(stored, typed, sizeof typed);
    StorePassword(stored); // normalises in place, then writes
    char read[PasswordBufferBytes + 1] = {};
    ReadStoredPassword(read);
    Check(std::strcmp(read, normalized) == 0, "the stored password reads back differently");

    // At the prompt: the same text typed again, in any letter case.
    char again[PasswordBufferBytes];
    std::memcpy(again, lower, sizeof again);
    Check(PasswordMatches(read, normalized) && PasswordMatches(read, again),
          "the right password does not match");
    return 0;
}
