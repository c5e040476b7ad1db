// Reading our help files.
#include "platform/help/help_file.h"

#include "platform/text/cp1252.h"

#include <cstdlib>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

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

std::string ExeDirectory() {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string path(buffer, static_cast<std::size_t>(n));
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

std::optional<HelpTopic> FindHelpTopic(const std::string& fileText, std::uint32_t context) {
    std::istringstream in(fileText);
    std::string line;
    bool inTopic = false;
    HelpTopic topic;
    std::string paragraph;
    auto endParagraph = [&] {
        if (paragraph.empty()) return;
        if (!topic.text.empty()) topic.text += "\n\n";
        topic.text += paragraph;
        paragraph.clear();
    };
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("@topic", 0) == 0) {
            if (inTopic) break;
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
        if (!inTopic || (!line.empty() && line[0] == '#')) continue;
        std::string t = Trim(line);
        if (t.empty()) {
            endParagraph();
            continue;
        }
        if (!paragraph.empty()) paragraph += ' ';
        paragraph += Utf8ToCp1252(t);
    }
    if (!inTopic) return std::nullopt;
    endParagraph();
    return topic;
}

std::string FindHelpFile(const char* name) {
    if (!name || !*name) return {};
    std::string base(name);
    std::size_t cut = base.find_last_of("/\\:");
    if (cut != std::string::npos) base = base.substr(cut + 1);
    if (base.empty() || base == "." || base == "..") return {};
    std::string dirs[5];
    if (const char* w = std::getenv("DUD_WINDIR"); w && *w) dirs[0] = w;
    std::string exe = ExeDirectory();
    if (!exe.empty()) {
        dirs[1] = exe + "/resources";
        dirs[2] = exe + "/../share/dud";
    }
#ifdef DUD_SOURCE_DIR
    dirs[3] = std::string(DUD_SOURCE_DIR) + "/resources";
#endif
    for (const std::string& d : dirs) {
        if (d.empty()) continue;
        std::string path = d + "/" + base;
        if (IsFile(path)) return path;
    }
    return {};
}

} // namespace platform
