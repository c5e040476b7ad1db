// The shared screen-saver password: its normalisation, where it and the
// protection flag are stored, and how a typed text is compared with it.
//
// Stored format (shared with every saver that reads the same entry, so it
// never changes): the password is uppercased with AnsiUpper, then scrambled
// in place by ScramblePassword with the mixing constant PasswordMixConstant,
// and written to the "Password" key of the "ScreenSaver" section. This is an
// obfuscation that other savers can reproduce, not encryption: the settings
// file itself is what keeps it private (it is readable by its owner only).
#pragma once

#include "platform/platform.h"

#include <cstddef>

// A password has at most 20 characters; every buffer that receives one, typed
// or stored, holds 21 bytes.
constexpr INT16 PasswordMaxChars = 20;
constexpr INT16 PasswordBufferBytes = PasswordMaxChars + 1;

// The mixing constant K of the first position of each scrambling pass: 'f'
// (0x66). Part of the stored format: changing it makes every stored password
// unreadable. A small ASCII letter was taken because an uppercased text holds
// none: letters and digits exclusive-or 'f' land almost always on accepted
// characters, so the step mixes nearly every first byte.
constexpr BYTE PasswordMixConstant = 'f';

// One conditional exclusive-or: b ^ (value mod 256) replaces b when it is an
// accepted character; answers 1 when it changed b, 0 when it left it.
WORD ScrambleStep(BYTE& b, UINT value);

// The scrambling transform, in place: one forward pass for one character,
// forward then backward for more. Keeps the length; never makes a zero byte.
void ScramblePassword(char* text);

// Uppercase, then scramble, in place: the form a password is stored and
// compared in.
void NormalizePassword(char* text);

// The stored (normalised) password into a buffer of PasswordBufferBytes; the
// empty text when none is stored, the first 20 characters of a longer value.
void ReadStoredPassword(char* buffer);

// Normalises text in place and stores it as the shared password. False
// when the file was not written; GetProfileFailure tells why.
bool StorePassword(char* text);

// True when a normalised typed text matches the stored one (equal without
// regard to case).
bool PasswordMatches(const char* stored, const char* normalizedTyped);

// The protection flag of this saver: 0 off, any other number on.
UINT ReadProtectionFlag();

// Protection as the saver decides it once for a run (FrameRun::protection).
struct ProtectionLatchRecord {
    bool taken = false;
    bool on = false;
    char password[PasswordBufferBytes] = {};
};

// Protection as the saver decides it once, when it starts: the flag and, when
// it is on, the stored password. Nothing done to the settings file while the
// saver runs (truncated, replaced by a directory, grown too large, rewritten)
// can switch protection off or change the password the prompt compares with.
// The saver's start calls it once; a later call decides afresh.
// False when the settings file exists but cannot be read: the latch is then
// on (no one can tell that the user did not ask for a password), and the
// saver's start does not go on.
bool LatchSaverProtection();
// The latched flag; the latch is taken now if the saver's start did not.
bool SaverProtected();
// The latched stored password into a buffer of PasswordBufferBytes.
void LatchedPassword(char* buffer);
// Forgets the latch and wipes its copy of the password, as the latch is
// taken afresh.
void ResetSaverProtection();

// Overwrites a buffer that held a password so that no copy of it stays in
// memory after use (explicit_bzero: the compiler may not drop the writes).
void WipePassword(char* buffer, std::size_t bytes);
