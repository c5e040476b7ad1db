// A settings file parsed once for reading: its section names in order and,
// for the first section of each name, its key names in order and the value
// of the first line of each key. Look-ups take no longer for a large file.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::profile {

class ProfileIndex {
  public:
    explicit ProfileIndex(std::string data);
    ProfileIndex(const ProfileIndex&) = delete;
    ProfileIndex& operator=(const ProfileIndex&) = delete;

    // The value of a key, null when the section or the key is absent.
    const std::string_view* Value(std::string_view section, std::string_view key) const;
    // Every section header's name, duplicates included, in file order.
    const std::vector<std::string_view>& SectionNames() const { return sectionNames_; }
    // The key names of the first section of a name, in file order; null
    // when there is no such section.
    const std::vector<std::string_view>* KeyNames(std::string_view section) const;

  private:
    struct Section {
        std::vector<std::string_view> keyNames;
        std::unordered_map<std::string, std::string_view> values;
    };
    const Section* Find(std::string_view section) const;

    std::string data_; // every view points into it
    std::vector<std::string_view> sectionNames_;
    std::unordered_map<std::string, Section> sections_;
};

} // namespace platform::profile
