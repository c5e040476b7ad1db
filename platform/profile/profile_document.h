// A settings file held as lines for changing: each change means what one
// WritePrivateProfileString call means, and touches only its own lines, so
// every other byte of the file comes out as it went in. Sections and keys
// are indexed as they are first touched, so a long run of changes to one
// section takes time in proportion to the changes, not to the file.
#pragma once

#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::profile {

class ProfileDocument {
  public:
    explicit ProfileDocument(std::string_view data);
    ProfileDocument(const ProfileDocument&) = delete;
    ProfileDocument& operator=(const ProfileDocument&) = delete;

    // The key's value becomes text: the first line of the key in the first
    // section of the name keeps its spelling and the blanks up to the value;
    // a new key goes after the section's last line that is not blank, a new
    // section at the end of the file.
    void Set(std::string_view section, std::string_view key, std::string_view text);
    // Removes every line of the key in the first section of the name.
    void DeleteKey(std::string_view section, std::string_view key);
    // Removes every section of the name, each with all its lines.
    void DeleteSection(std::string_view section);

    std::string Text() const;

  private:
    struct Line {
        std::string text;
        std::string ending;
    };
    using Lines = std::list<Line>;
    using LineRef = Lines::iterator;
    struct Section {
        LineRef header;
        LineRef lastContent; // the last line that is not blank, the header at least
        std::unordered_map<std::string, std::vector<LineRef>> keys;
    };

    Section* FindSection(std::string_view section);
    std::string_view Eol() const;
    LineRef InsertAfter(LineRef at, std::string text);
    static void KeepFinalReturn(Line& line);

    std::string mark_;
    Lines lines_;
    std::unordered_map<std::string, std::vector<LineRef>> headers_; // every header of a name
    std::unordered_map<std::string, Section> sections_;             // first sections, as touched
};

} // namespace platform::profile
