// Profile (INI) files. The file is the user's data and is shared with other
// programs: a write changes only its own line and replaces the file
// atomically, so every other byte survives and a failure changes nothing.
#include "platform/profile/profile.h"

#include "platform/platform.h"
#include "platform/text/ansi_case.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Larger files are not ours to load into memory: they read as missing and
// are never rewritten.
constexpr std::size_t kMaxFileBytes = 16u * 1024u * 1024u;

ProfileFault activeFault = ProfileFault::None;
void (*stageHook)(ProfileStage) = nullptr;

void Reached(ProfileStage stage) {
    if (stageHook) stageHook(stage);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Names compare without regard to case in the platform's character set.
BYTE FoldCase(char c) {
    return AnsiUpperByte(static_cast<BYTE>(c));
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// One line of the file: its text without the terminator, and the terminator
// as it was ("\r\n", "\n" or nothing on a last line without one).
struct Line {
    std::string_view text;
    std::string_view ending;
};

// A byte-order mark that an editor put at the start; kept, but not taken as
// part of the first line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view WithoutMark(std::string_view data) {
    if (data.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        data.remove_prefix(kByteOrderMark.size());
    return data;
}

std::vector<Line> SplitLines(std::string_view data) {
    data = WithoutMark(data);
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t nl = data.find('\n', start);
        if (nl == std::string_view::npos) {
            lines.push_back({data.substr(start), {}});
            break;
        }
        std::size_t end = nl;
        if (end > start && data[end - 1] == '\r') --end;
        lines.push_back({data.substr(start, end - start), data.substr(end, nl + 1 - end)});
        start = nl + 1;
    }
    return lines;
}

// A section header "[name]" (blanks around it allowed); a header without its
// closing bracket names the rest of the line.
bool SectionName(std::string_view text, std::string_view* name) {
    std::string_view t = Trim(text);
    if (t.empty() || t.front() != '[') return false;
    t.remove_prefix(1);
    std::size_t close = t.find(']');
    if (close != std::string_view::npos) t = t.substr(0, close);
    *name = Trim(t);
    return true;
}

// A key line "name=value"; comments (";") and lines without "=" are not.
bool KeyLine(std::string_view text, std::string_view* key, std::string_view* value) {
    std::string_view t = Trim(text);
    if (t.empty() || t.front() == ';' || t.front() == '[') return false;
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    *key = Trim(t.substr(0, eq));
    if (key->empty()) return false;
    std::string_view v = Trim(t.substr(eq + 1));
    // Text stops at a NUL byte, as the callers' zero-terminated buffers would.
    std::size_t nul = v.find('\0');
    if (nul != std::string_view::npos) v = Trim(v.substr(0, nul));
    *value = v;
    return true;
}

// Where a section and a key stand among the lines. Only the first section of
// a name counts, and within it the first line of a key.
struct Place {
    int section = -1;     // header line, -1 when absent
    int sectionEnd = -1;  // first line after the section
    int lastContent = -1; // last non-blank line of the section (the header at least)
    int key = -1;         // key line, -1 when absent
    std::string_view value;
};

Place Locate(const std::vector<Line>& lines, std::string_view section, const char* key) {
    Place p;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        std::string_view name;
        if (SectionName(lines[i].text, &name)) {
            if (p.section >= 0) {
                p.sectionEnd = i;
                return p;
            }
            if (SameName(name, Trim(section))) {
                p.section = i;
                p.lastContent = i;
            }
            continue;
        }
        if (p.section < 0) continue;
        if (!Trim(lines[i].text).empty()) p.lastContent = i;
        std::string_view k, v;
        if (key && p.key < 0 && KeyLine(lines[i].text, &k, &v) && SameName(k, Trim(key))) {
            p.key = i;
            p.value = v;
        }
    }
    if (p.section >= 0) p.sectionEnd = static_cast<int>(lines.size());
    return p;
}

enum class ReadResult { Ok, Missing, Failed };

// Reads a regular file whole. Anything else (a directory, a pipe, a device, a
// file too large) is refused without waiting on it.
ReadResult ReadWholeFile(const std::string& path, std::string* out, mode_t* mode) {
    out->clear();
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::size_t>(st.st_size) > kMaxFileBytes) {
        close(fd);
        return ReadResult::Failed;
    }
    if (mode) *mode = st.st_mode & 07777;
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            close(fd);
            return ReadResult::Failed;
        }
        if (n == 0) break;
        out->append(buf, static_cast<std::size_t>(n));
        if (out->size() > kMaxFileBytes) {
            close(fd);
            return ReadResult::Failed;
        }
    }
    close(fd);
    return ReadResult::Ok;
}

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

std::string DirectoryOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Replaces the file at path with data: a temporary file beside it is written,
// flushed to disk and renamed over the old one, so that at every moment the
// path holds either the old contents or the new. A file we create is for its
// owner only; an existing file keeps its mode.
bool ReplaceFile(const std::string& path, std::string_view data, bool existed, mode_t mode) {
    std::string dir = DirectoryOf(path);
    std::string base = path.substr(path.find_last_of('/') + 1);
    std::string temp = dir + "/." + base + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = activeFault == ProfileFault::CreateTemp ? -1 : mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    Reached(ProfileStage::TempCreated);
    bool ok = fchmod(fd, existed ? mode : 0600) == 0;
    ok = ok && activeFault != ProfileFault::Write && WriteAll(fd, data.substr(0, data.size() / 2));
    if (ok) Reached(ProfileStage::HalfWritten);
    ok = ok && WriteAll(fd, data.substr(data.size() / 2));
    if (ok) Reached(ProfileStage::Written);
    ok = ok && activeFault != ProfileFault::Sync && fsync(fd) == 0;
    if (ok) Reached(ProfileStage::Synced);
    ok = close(fd) == 0 && ok;
    ok = ok && activeFault != ProfileFault::Rename && rename(name.data(), path.c_str()) == 0;
    if (!ok) {
        unlink(name.data());
        return false;
    }
    // The rename itself reaches the disk with the directory.
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    Reached(ProfileStage::Renamed);
    return true;
}

// The file a write goes to: through a symbolic link to its target, so that
// the link stays a link.
std::string WriteTarget(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = realpath(path.c_str(), nullptr)) {
            std::string target = real;
            std::free(real);
            return target;
        }
    }
    return path;
}

// A name or text that would end its line or open another one could write
// outside its own line; such writes are refused.
bool SafeText(const char* s) {
    for (; *s; ++s)
        if (*s == '\n' || *s == '\r') return false;
    return true;
}

bool SafeSection(const char* s) {
    return SafeText(s) && !std::strchr(s, ']') && !Trim(s).empty();
}

bool SafeKey(const char* s) {
    std::string_view k = Trim(s);
    return SafeText(s) && !k.empty() && k.find('=') == std::string_view::npos && k.front() != ';' &&
           k.front() != '[';
}

std::string ReadProfile(const char* file) {
    std::string data;
    std::string path = ResolveProfilePath(file);
    if (path.empty() || ReadWholeFile(path, &data, nullptr) != ReadResult::Ok) data.clear();
    return data;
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

std::string WindowsDirectory() {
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
    std::string dir = WindowsDirectory();
    if (dir.empty()) return {};
    return dir + "/" + file;
}

void SetProfileFault(ProfileFault fault) {
    activeFault = fault;
}
void SetProfileStageHook(void (*hook)(ProfileStage)) {
    stageHook = hook;
}

} // namespace platform

using platform::Line;

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT16 defaultValue, LPCSTR file) {
    if (!section || !key) return static_cast<UINT>(defaultValue);
    std::string data = platform::ReadProfile(file);
    std::vector<Line> lines = platform::SplitLines(data);
    platform::Place place = platform::Locate(lines, section, key);
    if (place.key < 0) return static_cast<UINT>(defaultValue);
    // Blanks, then the digits that follow as an unsigned number kept to 16
    // bits; anything else (a sign, a letter) ends the number, so "-5" and
    // "abc" read as 0 and "70000" as 4464.
    std::string_view v = place.value;
    std::size_t i = 0;
    while (i < v.size() && platform::IsBlank(v[i]))
        ++i;
    std::uint32_t value = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
        value = (value * 10 + static_cast<std::uint32_t>(v[i] - '0')) & 0xFFFF;
    return static_cast<UINT>(value);
}

INT16 GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer,
                              INT16 capacity, LPCSTR file) {
    if (!buffer || capacity <= 0) return 0;
    std::string data = platform::ReadProfile(file);
    std::vector<Line> lines = platform::SplitLines(data);
    if (!section) {
        std::vector<std::string_view> names;
        for (const Line& l : lines) {
            std::string_view name;
            if (platform::SectionName(l.text, &name)) names.push_back(name);
        }
        return platform::CopyList(names, buffer, capacity);
    }
    platform::Place place = platform::Locate(lines, section, key);
    if (!key) {
        std::vector<std::string_view> names;
        for (int i = place.section + 1; place.section >= 0 && i < place.sectionEnd; ++i) {
            std::string_view k, v;
            if (platform::KeyLine(lines[i].text, &k, &v)) names.push_back(k);
        }
        return platform::CopyList(names, buffer, capacity);
    }
    if (place.key >= 0) return platform::CopyOut(place.value, buffer, capacity);
    return platform::CopyOut(defaultText ? std::string_view(defaultText) : std::string_view(),
                             buffer, capacity);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR text, LPCSTR file) {
    using namespace platform;
    if (!section || !SafeSection(section)) return FALSE;
    if (key && !SafeKey(key)) return FALSE;
    if (text && !SafeText(text)) return FALSE;
    std::string path = ResolveProfilePath(file);
    if (path.empty()) return FALSE;
    if (!std::strchr(file, '/') && !MakeDirectories(DirectoryOf(path))) return FALSE;
    path = WriteTarget(path);

    std::string data;
    mode_t mode = 0600;
    ReadResult read = ReadWholeFile(path, &data, &mode);
    if (read == ReadResult::Failed) return FALSE; // never replace what we could not read
    bool existed = read == ReadResult::Ok;
    // The rename would get past the file's own permission: a file that may
    // not be written to stays as it is.
    if (existed && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return FALSE;

    std::vector<Line> lines = SplitLines(data);
    Place place = Locate(lines, section, key);
    // New lines take the file's own line ending.
    std::string_view eol = "\n";
    for (const Line& l : lines)
        if (!l.ending.empty()) {
            eol = l.ending;
            break;
        }
    bool finalNewline = lines.empty() || !lines.back().ending.empty();

    std::string out;
    out.reserve(data.size() + 64);
    out.append(data.substr(0, data.size() - WithoutMark(data).size()));
    auto append = [&](int from, int to) { // lines [from, to) unchanged
        for (int i = from; i < to; ++i) {
            out.append(lines[i].text);
            out.append(lines[i].ending);
        }
    };
    int count = static_cast<int>(lines.size());
    std::string keyText(Trim(key ? key : ""));

    if (!key) {
        if (place.section < 0) return TRUE; // nothing to delete
        append(0, place.section);
        append(place.sectionEnd, count);
    } else if (!text) {
        if (place.key < 0) return TRUE;
        // Every line of the key in the section goes, so that a duplicate in
        // a hand-edited file does not come to light as the key's value.
        int lastKept = -1;
        for (int i = 0; i < count; ++i) {
            std::string_view k, v;
            bool drop = i >= place.key && i < place.sectionEnd && KeyLine(lines[i].text, &k, &v) &&
                        SameName(k, Trim(key));
            if (drop) continue;
            append(i, i + 1);
            lastKept = i;
        }
        // Deleting the last line must not leave the line before it without
        // the final newline it had, nor give it one it lacked.
        if (lastKept < count - 1 && lines[count - 1].ending.empty() && lastKept >= 0)
            out.resize(out.size() - lines[lastKept].ending.size());
    } else if (place.key >= 0) {
        if (place.value == text) return TRUE; // already so
        std::string_view line = lines[place.key].text;
        std::size_t keep = line.find('=') + 1; // the key as spelt, "=" and the blanks after it
        while (keep < line.size() && IsBlank(line[keep]))
            ++keep;
        append(0, place.key);
        out.append(line.substr(0, keep));
        out.append(text);
        out.append(lines[place.key].ending);
        append(place.key + 1, count);
    } else {
        std::string newLine = keyText + "=" + text;
        if (place.section >= 0) {
            int after = place.lastContent;
            append(0, after + 1);
            bool atEnd = after == count - 1;
            if (atEnd && !finalNewline) {
                out.append(eol);
                out.append(newLine);
            } else {
                out.append(newLine);
                out.append(eol);
            }
            append(after + 1, count);
        } else {
            append(0, count);
            if (!finalNewline) out.append(eol);
            out.append("[");
            out.append(Trim(section));
            out.append("]");
            out.append(eol);
            out.append(newLine);
            if (finalNewline) out.append(eol);
        }
    }
    return ReplaceFile(path, out, existed, mode) ? TRUE : FALSE;
}
