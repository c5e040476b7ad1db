// Our help files: plain text, one topic per context number.
//
//   # a comment line
//   @topic 9000 Title of the topic
//   Text of the topic. Lines that follow one another form a paragraph;
//   a blank line starts a new one.
//
// Text is UTF-8 in the file and Windows-1252 once read.
#pragma once

#include <cstddef>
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

// Where a help file of this name is: the settings directory, then the
// program's data directories. Only the file's own name is used, never a
// path. Empty when it is in none of them.
std::string FindHelpFile(const char* name);

// The places FindHelpFile looks in, for a message that names them.
std::string HelpFileSearchPath();

// The most a help file may hold; ours holds a few kilobytes. A larger one
// is refused before anything of it is read.
constexpr std::size_t kMaxHelpFileBytes = 1024 * 1024;

// Reads the help file at path whole. Only a regular file of at most
// kMaxHelpFileBytes is read, and a pipe or a device swapped in for it is
// refused without waiting on it; false with *why saying why.
bool ReadHelpFile(const std::string& path, std::string* text, std::string* why);

} // namespace platform
