// Fuzz target: the help file's text, which a user may edit or replace. The
// input is a context number (its first four bytes) and then the file. The
// oracle: a topic found is the one asked for, its title is one line and its
// paragraphs are separated by exactly one blank line; a topic of another
// number put before the file changes nothing; and a file without the topic
// gets it when it is added at the end.
#include "platform/help/help_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "help file oracle failed: %s\n", what);
        std::abort();
    }
}

bool Same(const std::optional<platform::HelpTopic>& a,
          const std::optional<platform::HelpTopic>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->context == b->context && a->title == b->title && a->text == b->text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    std::uint32_t context = 0;
    std::memcpy(&context, data, 4);
    const std::string text(reinterpret_cast<const char*>(data + 4), size - 4);

    const auto topic = platform::FindHelpTopic(text, context);
    if (topic) {
        Check(topic->context == context, "the topic asked for");
        Check(topic->title.find_first_of("\r\n") == std::string::npos, "a title of one line");
        Check(topic->text.find("\n\n\n") == std::string::npos, "one blank line between paragraphs");
        Check(topic->text.empty() || (topic->text.front() != '\n' && topic->text.back() != '\n'),
              "no blank line at either end");
    }
    const std::string other =
        "@topic " + std::to_string(static_cast<std::uint64_t>(context) + 1) + " Other\n";
    Check(Same(platform::FindHelpTopic(other + text, context), topic),
          "another topic before the file changes nothing");
    if (!topic) {
        const std::string added = text + "\n@topic " + std::to_string(context) + " Added\nbody\n";
        const auto found = platform::FindHelpTopic(added, context);
        Check(found && found->title == "Added" && found->text == "body",
              "a topic added at the end is found");
    }
    return 0;
}
