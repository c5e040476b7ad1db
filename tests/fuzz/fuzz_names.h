// Section and key names for the profile fuzz targets to pick from: a fixed
// list, then every name the fuzzed file itself holds, so that changes hit
// the file's own lines as often as new ones.
#pragma once

#include "platform/profile/profile_index.h"

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

struct FuzzNames {
    std::vector<std::string> sections;
    std::vector<std::string> keys;
};

template <std::size_t S, std::size_t K>
FuzzNames GatherFuzzNames(const platform::profile::ProfileIndex& index,
                          const char* const (&fixedSections)[S],
                          const char* const (&fixedKeys)[K]) {
    FuzzNames names{{std::begin(fixedSections), std::end(fixedSections)},
                    {std::begin(fixedKeys), std::end(fixedKeys)}};
    for (std::string_view s : index.SectionNames()) {
        names.sections.emplace_back(s);
        if (const auto* k = index.KeyNames(s))
            for (std::string_view name : *k)
                names.keys.emplace_back(name);
    }
    return names;
}
