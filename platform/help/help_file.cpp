// Reading our help files.
#include "platform/help/help_file.h"

#include "platform/help/data_directories.h"
#include "platform/text/cp1252.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// stat follows symbolic links, so a link to a regular file counts; a failed stat counts as no
// file.
bool IsFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Reads errno, so it must be called before another system call can change it.
std::string Reason(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

// On failure only *why is written and *text keeps its old value; on success it is the other way
// round.
bool ReadHelpFile(const std::string& path, std::string* text, std::string* why) {
    // Opened without waiting, so that a pipe put in the file's place cannot
    // hold the dialog; what was opened is then judged by its descriptor.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *why = Reason("cannot open");
        return false;
    }
    struct stat st {};
    bool ok = true;
    if (fstat(fd, &st) != 0) {
        *why = Reason("cannot read its status");
        ok = false;
    } else if (!S_ISREG(st.st_mode)) {
        *why = "it is not a regular file";
        ok = false;
    } else if (static_cast<std::size_t>(st.st_size) > kMaxHelpFileBytes) {
        *why = "it is larger than 1 MiB";
        ok = false;
    } else if (int flags = fcntl(fd, F_GETFL);
               flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        *why = Reason("cannot read");
        ok = false;
    }
    std::string read;
    char buffer[4096];
    // When a check above has failed the loop is skipped, and control still reaches the close
    // below.
    while (ok) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read broken off by a signal has taken no data, so it is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *why = Reason("cannot read");
            ok = false;
        } else if (n == 0) {
            break;
        } else if (read.size() + static_cast<std::size_t>(n) > kMaxHelpFileBytes) {
            // A file that grows while it is read, or one whose size says nothing.
            *why = "it is larger than 1 MiB";
            ok = false;
        } else {
            read.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    // The text is handed over only once the whole file has been read, so a caller never sees part
    // of it.
    if (ok) *text = std::move(read);
    return ok;
}

// Scans for the first heading with this number, then gathers its body up to the next heading or
// the end of the text. Neighbouring lines are joined with a blank and empty lines part paragraphs:
// "a", "b", "", "c" becomes "a b", a blank line, then "c".
std::optional<HelpTopic> FindHelpTopic(const std::string& fileText, std::uint32_t context) {
    std::istringstream in(fileText);
    std::string line;
    bool inTopic = false;
    HelpTopic topic;
    std::string paragraph;
    auto endParagraph = [&] {
        // Several empty lines in a row, or some at the start of a topic, therefore add no extra
        // breaks.
        if (paragraph.empty()) return;
        if (!topic.text.empty()) topic.text += "\n\n";
        topic.text += paragraph;
        paragraph.clear();
    };
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A return left inside a line would break a title (a window's
        // caption) or a paragraph in two; it counts as a blank.
        std::replace(line.begin(), line.end(), '\r', ' ');
        if (line.rfind("@topic", 0) == 0) {
            // This comes before the number is read, so even a heading without a valid number ends
            // the topic.
            if (inTopic) break;
            // Skips the six characters of "@topic". From "@topic 12 Printing" the number is 12 and
            // the rest of the line, once trimmed, is the title.
            std::istringstream head(line.substr(6));
            unsigned long number = 0;
            if (!(head >> number)) continue;
            if (number == context) {
                inTopic = true;
                std::string title;
                std::getline(head, title);
                topic.context = context;
                topic.title = Utf8ToCp1252(Trim(title));
            }
            continue;
        }
        // The test is on the untrimmed line, so a # after leading blanks is ordinary text. A
        // skipped # line does not end the paragraph around it.
        if (!inTopic || (!line.empty() && line[0] == '#')) continue;
        std::string t = Trim(line);
        if (t.empty()) {
            endParagraph();
            continue;
        }
        if (!paragraph.empty()) paragraph += ' ';
        paragraph += Utf8ToCp1252(t);
    }
    // A heading with no body still counts as found and gives a topic with empty text.
    if (!inTopic) return std::nullopt;
    // The last paragraph may have no empty line after it, so it is added here.
    endParagraph();
    return topic;
}

namespace {

std::vector<std::string> HelpDirectories() {
    std::vector<std::string> dirs;
    // DUD_WINDIR comes first, so a file there is found ahead of one of the same name in the data
    // directories. An empty value counts as unset.
    if (const char* w = std::getenv("DUD_WINDIR"); w && *w) dirs.emplace_back(w);
    for (std::string& d : DataDirectories())
        dirs.push_back(std::move(d));
    return dirs;
}

} // namespace

// Joins the directories with colons, in the order FindHelpFile tries them, whether or not they
// exist.
std::string HelpFileSearchPath() {
    std::string out;
    for (const std::string& d : HelpDirectories())
        out += (out.empty() ? "" : ":") + d;
    return out;
}

std::string FindHelpFile(const char* name) {
    if (!name || !*name) return {};
    std::string base(name);
    // Only the part after the last slash, backslash or colon is kept, so "C:\HELP\A.HLP" is looked
    // up as "A.HLP". A name ending in a separator leaves nothing to look for.
    std::size_t cut = base.find_last_of("/\\:");
    if (cut != std::string::npos) base = base.substr(cut + 1);
    if (base.empty() || base == "." || base == "..") return {};
    for (const std::string& d : HelpDirectories()) {
        std::string path = d + "/" + base;
        if (IsFile(path)) return path;
    }
    return {};
}

} // namespace platform
