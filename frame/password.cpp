#include "frame/password.h"

#include "frame/frame_run.h"

#include <cstring>

namespace {

bool Accepted(BYTE t) {
    if (t >= 0x21 && t <= 0x7E) return t != '=' && t != '[' && t != ']';
    return t == 0x91 || t == 0x92 || t >= 0xA0;
}

// The steps of one position: the length, then either K (the first position
// of the pass) or the position and the neighbour this pass just wrote.
void ScramblePosition(BYTE* s, std::size_t n, std::size_t i, bool first, std::size_t neighbour) {
    BYTE b = s[i];
    ScrambleStep(b, static_cast<UINT>(n));
    if (first) {
        ScrambleStep(b, PasswordMixConstant);
    } else {
        ScrambleStep(b, static_cast<UINT>(i));
        ScrambleStep(b, s[neighbour]);
    }
    s[i] = b;
}

// The names of the file, sections and keys come from the frame's strings; an
// access before they were loaded must not fall back to an empty file name
// (that would read protection as off).
const FrameStringsRecord& Strings() {
    FrameStringsRecord& strings = CurrentRun().strings;
    if (strings.iniFile[0] == 0) LoadFrameStrings();
    return strings;
}

} // namespace

WORD ScrambleStep(BYTE& b, UINT value) {
    BYTE t = static_cast<BYTE>(b ^ (value & 0xFF));
    if (!Accepted(t)) return 0;
    b = t;
    return 1;
}

void ScramblePassword(char* text) {
    if (!text) return;
    BYTE* s = reinterpret_cast<BYTE*>(text);
    const std::size_t n = std::strlen(text);
    if (n == 0) return;
    for (std::size_t i = 0; i < n; ++i)
        ScramblePosition(s, n, i, i == 0, i - 1);
    if (n == 1) return;
    for (std::size_t i = n; i-- > 0;)
        ScramblePosition(s, n, i, i == n - 1, i + 1);
}

void NormalizePassword(char* text) {
    if (!text) return;
    AnsiUpper(text);
    ScramblePassword(text);
}

void ReadStoredPassword(char* buffer) {
    const FrameStringsRecord& strings = Strings();
    buffer[0] = 0;
    GetPrivateProfileString(strings.passwordSection, strings.passwordKey, "", buffer,
                            PasswordBufferBytes, strings.iniFile);
    buffer[PasswordMaxChars] = 0;
}

bool StorePassword(char* text) {
    const FrameStringsRecord& strings = Strings();
    NormalizePassword(text);
    return WritePrivateProfileString(strings.passwordSection, strings.passwordKey, text,
                                     strings.iniFile) != FALSE;
}

bool PasswordMatches(const char* stored, const char* normalizedTyped) {
    return lstrcmpi(stored, normalizedTyped) == 0;
}

UINT ReadProtectionFlag() {
    const FrameStringsRecord& strings = Strings();
    return GetPrivateProfileInt(strings.saverSection, strings.protectionKey, 0, strings.iniFile);
}

bool LatchSaverProtection() {
    ProtectionLatchRecord& Latch = CurrentRun().protection;
    ResetSaverProtection();
    const char* file = Strings().iniFile;
    // An unreadable file reads as the defaults, protection off among them:
    // asked before and after the reads, so that a file that turns unreadable
    // in between is caught as well.
    bool readable = CheckProfileFile(file) != PROFILE_UNREADABLE;
    Latch.on = ReadProtectionFlag() != 0;
    if (Latch.on) ReadStoredPassword(Latch.password);
    readable = readable && CheckProfileFile(file) != PROFILE_UNREADABLE;
    if (!readable) {
        WipePassword(Latch.password, sizeof Latch.password);
        Latch.on = true;
    }
    Latch.taken = true;
    return readable;
}

bool SaverProtected() {
    ProtectionLatchRecord& Latch = CurrentRun().protection;
    if (!Latch.taken) LatchSaverProtection();
    return Latch.on;
}

void LatchedPassword(char* buffer) {
    ProtectionLatchRecord& Latch = CurrentRun().protection;
    if (!Latch.taken) LatchSaverProtection();
    std::memcpy(buffer, Latch.password, PasswordBufferBytes);
}

void ResetSaverProtection() {
    ProtectionLatchRecord& Latch = CurrentRun().protection;
    WipePassword(Latch.password, sizeof Latch.password);
    Latch.taken = false;
    Latch.on = false;
}

void WipePassword(char* buffer, std::size_t bytes) {
    explicit_bzero(buffer, bytes);
}
