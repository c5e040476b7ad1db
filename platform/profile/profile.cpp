// Profile (INI) files. The file is the user's data and is shared with other
// programs: a write changes only its own lines and replaces the file
// atomically, so every other byte survives and a failure changes nothing.
#include "platform/profile/profile.h"

#include "platform/platform.h"
#include "platform/profile/profile_cache.h"
#include "platform/profile/profile_document.h"
#include "platform/profile/profile_file.h"
#include "platform/profile/profile_syntax.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

using namespace profile;

std::string HomeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return {};
}

bool MakeDirectories(const std::string& dir) {
    if (dir.empty()) return false;
    struct stat st;
    if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::size_t slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirectories(dir.substr(0, slash)))
        return false;
    return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// The last failure, for the caller that tells the user in its own words.
std::string failedPath, failedReason;

void NoteFailure(const std::string& path, const std::string& why) {
    failedPath = path;
    failedReason = why;
}

// The caller hears failure and can ask why; stderr gets one line saying why.
bool NotSaved(const std::string& path, const std::string& why) {
    NoteFailure(path, why);
    std::fprintf(stderr, "%s: settings not saved to %s: %s\n", program_invocation_short_name,
                 path.c_str(), why.c_str());
    return false;
}

std::shared_ptr<const ProfileIndex> ReadProfile(const char* file) {
    std::string path = ResolveProfilePath(file);
    if (path.empty()) return CachedProfile({});
    return CachedProfile(path);
}

// Copies text into a buffer of capacity bytes, cut to capacity - 1 and
// terminated; answers the bytes copied.
INT16 CopyOut(std::string_view text, LPSTR buffer, INT16 capacity) {
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
    if (n > 0) std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<INT16>(n);
}

// Fills a buffer with zero-terminated names followed by one more zero; a list
// that does not fit is cut at a name's end where possible.
INT16 CopyList(const std::vector<std::string_view>& names, LPSTR buffer, INT16 capacity) {
    if (capacity < 2) {
        buffer[0] = '\0';
        return 0;
    }
    const std::size_t room = static_cast<std::size_t>(capacity) - 1; // the final zero stays
    std::size_t used = 0;
    for (std::string_view name : names) {
        std::size_t nul = name.find('\0');
        if (nul != std::string_view::npos) name = name.substr(0, nul);
        if (name.empty()) continue;
        if (used >= room) break;
        std::size_t part = std::min(name.size(), room - used - 1);
        std::memcpy(buffer + used, name.data(), part);
        used += part;
        buffer[used++] = '\0';
        if (part < name.size()) break;
    }
    buffer[used] = '\0';
    return static_cast<INT16>(used);
}

} // namespace

std::string SettingsDirectory() {
    if (const char* w = std::getenv("DUD_WINDIR"); w && *w) return w;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/dud";
    std::string home = HomeDirectory();
    if (home.empty()) return {};
    return home + "/.config/dud";
}

std::string ResolveProfilePath(const char* file) {
    if (!file || !*file) return {};
    if (std::strchr(file, '/')) return file;
    std::string dir = SettingsDirectory();
    if (dir.empty()) return {};
    return dir + "/" + file;
}

ProfileTransaction::ProfileTransaction(const char* file) : file_(file ? file : "") {}

bool ProfileTransaction::Write(const char* section, const char* key, const char* text) {
    if (!section || !SafeSection(section)) return false;
    if (key && !SafeKey(key)) return false;
    if (text && !SafeText(text)) return false;
    Change c{section, std::nullopt, std::nullopt};
    if (key) c.key = key;
    if (text) c.text = text;
    changes_.push_back(std::move(c));
    return true;
}

bool ProfileTransaction::Commit() {
    std::vector<Change> changes = std::move(changes_);
    changes_.clear();
    std::string path = ResolveProfilePath(file_.c_str());
    if (path.empty()) return NotSaved(file_, "no settings directory ($HOME is not set)");
    if (changes.empty()) return true;
    if (!std::strchr(file_.c_str(), '/') && !MakeDirectories(DirectoryOf(path)))
        return NotSaved(path, std::string("cannot create its directory: ") + std::strerror(errno));
    std::string target;
    if (!WriteTarget(path, &target))
        return NotSaved(path, std::string("cannot follow its link: ") + std::strerror(errno));

    ProfileLock lock(target);
    if (!lock.held()) return NotSaved(target, lock.why());
    RemoveStaleTemporaries(target);

    std::string data, why;
    struct stat st;
    ReadResult read = ReadWholeFile(target, &data, &st, &why);
    if (read == ReadResult::Failed) return NotSaved(target, why); // never replace the unread
    const bool existed = read == ReadResult::Ok;
    // The rename would get past the file's own permission: a file that may
    // not be written to stays as it is.
    if (existed && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return NotSaved(target, std::string("it is read-only: ") + std::strerror(errno));

    ProfileDocument document(data);
    for (const Change& c : changes) {
        if (!c.key)
            document.DeleteSection(c.section);
        else if (!c.text)
            document.DeleteKey(c.section, *c.key);
        else
            document.Set(c.section, *c.key, *c.text);
    }
    std::string out = document.Text();
    if (out == data) return true; // already so
    // Every reader refuses a file past the cap (and the saver would then not
    // know whether it is protected): no write makes one.
    if (out.size() > kMaxFileBytes)
        return NotSaved(target, "it would grow past 16 MiB, the most that is read back");
    if (!ReplaceFile(target, out, existed ? &st : nullptr, &why)) return NotSaved(target, why);
    return true;
}

namespace {

// The transaction that the platform calls hold open, at most one at a time.
std::optional<ProfileTransaction> pending;
std::string pendingPath;

} // namespace

} // namespace platform

BOOL BeginProfileTransaction(LPCSTR file) {
    if (platform::pending || !file || !*file) return FALSE;
    platform::pending.emplace(file);
    platform::pendingPath = platform::ResolveProfilePath(file);
    return TRUE;
}

BOOL CommitProfileTransaction() {
    if (!platform::pending) return FALSE;
    bool ok = platform::pending->Commit();
    platform::pending.reset();
    return ok ? TRUE : FALSE;
}

INT16 CheckProfileFile(LPCSTR file) {
    std::string path = platform::ResolveProfilePath(file);
    if (path.empty()) return PROFILE_ABSENT;
    std::string data, why;
    switch (platform::profile::ReadWholeFile(path, &data, nullptr, &why)) {
    case platform::profile::ReadResult::Ok: return PROFILE_READABLE;
    case platform::profile::ReadResult::Missing: return PROFILE_ABSENT;
    case platform::profile::ReadResult::Failed: break;
    }
    platform::NoteFailure(path, why);
    return PROFILE_UNREADABLE;
}

BOOL GetProfileFailure(LPSTR path, INT16 pathCapacity, LPSTR reason, INT16 reasonCapacity) {
    if (path && pathCapacity > 0) platform::CopyOut(platform::failedPath, path, pathCapacity);
    if (reason && reasonCapacity > 0)
        platform::CopyOut(platform::failedReason, reason, reasonCapacity);
    return platform::failedPath.empty() ? FALSE : TRUE;
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT16 defaultValue, LPCSTR file) {
    if (!section || !key) return static_cast<UINT>(defaultValue);
    auto profile = platform::ReadProfile(file);
    const std::string_view* value = profile->Value(section, key);
    if (!value) return static_cast<UINT>(defaultValue);
    // Blanks, then the digits that follow as an unsigned number kept to 16
    // bits; anything else (a sign, a letter) ends the number, so "-5" and
    // "abc" read as 0 and "70000" as 4464.
    std::string_view v = *value;
    std::size_t i = 0;
    while (i < v.size() && platform::profile::IsBlank(v[i]))
        ++i;
    std::uint32_t n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
        n = (n * 10 + static_cast<std::uint32_t>(v[i] - '0')) & 0xFFFF;
    return static_cast<UINT>(n);
}

INT16 GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer,
                              INT16 capacity, LPCSTR file) {
    if (!buffer || capacity <= 0) return 0;
    auto profile = platform::ReadProfile(file);
    if (!section) return platform::CopyList(profile->SectionNames(), buffer, capacity);
    if (!key) {
        const std::vector<std::string_view>* keys = profile->KeyNames(section);
        return platform::CopyList(keys ? *keys : std::vector<std::string_view>(), buffer, capacity);
    }
    if (const std::string_view* value = profile->Value(section, key))
        return platform::CopyOut(*value, buffer, capacity);
    return platform::CopyOut(defaultText ? std::string_view(defaultText) : std::string_view(),
                             buffer, capacity);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR text, LPCSTR file) {
    if (platform::pending && file && platform::ResolveProfilePath(file) == platform::pendingPath)
        return platform::pending->Write(section, key, text) ? TRUE : FALSE;
    platform::ProfileTransaction change(file);
    if (!change.Write(section, key, text)) return FALSE;
    return change.Commit() ? TRUE : FALSE;
}
