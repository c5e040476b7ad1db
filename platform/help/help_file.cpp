// Reading our help files.
#include "platform/help/help_file.h"

#include "platform/help/data_directories.h"
#include "platform/text/cp1252.h"

#include <cstdlib>
#include <sstream>
#include <sys/stat.h>
#include <vector>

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

namespace {

std::vector<std::string> HelpDirectories() {
    std::vector<std::string> dirs;
    if (const char* w = std::getenv("DUD_WINDIR"); w && *w) dirs.emplace_back(w);
    for (std::string& d : DataDirectories())
        dirs.push_back(std::move(d));
    return dirs;
}

} // namespace

std::string HelpFileSearchPath() {
    std::string out;
    for (const std::string& d : HelpDirectories())
        out += (out.empty() ? "" : ":") + d;
    return out;
}

std::string FindHelpFile(const char* name) {
    if (!name || !*name) return {};
    std::string base(name);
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
