// Our help files: plain text, one topic per context number.
//
//   # a comment line
//   @topic 9000 Title of the topic
//   Text of the topic. Lines that follow one another form a paragraph;
//   a blank line starts a new one.
//
// Text is UTF-8 in the file and Windows-1252 once read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct HelpTopic {
    std::uint32_t context = 0;
    std::string title; // Windows-1252
    std::string text;  // paragraphs separated by "\n\n"
};

// The topic of a context in the help file's text, if it has one.
std::optional<HelpTopic> FindHelpTopic(const std::string& fileText, std::uint32_t context);

// Where a help file of this name is: the Windows directory, then the
// program's data directories. Only the file's own name is used, never a
// path. Empty when it is in none of them.
std::string FindHelpFile(const char* name);

// The places FindHelpFile looks in, for a message that names them.
std::string HelpFileSearchPath();

} // namespace platform
