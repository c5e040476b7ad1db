/*
 * Turns a settings text into look-up tables in one pass, so that later questions need no second
 * scan. The constructor walks the lines in order, each header deciding where the key lines after
 * it go. Value and KeyNames both go through Find, which folds names as the constructor did.
 */
#include "platform/profile/profile_index.h"

#include "platform/profile/profile_syntax.h"

namespace platform::profile {

ProfileIndex::ProfileIndex(std::string data) : data_(std::move(data)) {
    Section* current = nullptr; // the first section of its name, else null
    for (const LineView& line : SplitLines(data_)) {
        std::string_view name;
        if (SectionName(line.text, &name)) {
            sectionNames_.push_back(name);
            auto [it, first] = sections_.try_emplace(FoldedName(name));
            // A repeated header leaves this null and its keys are skipped: after "[A]", "x=1",
            // "[a]", "y=2", section A holds only x.
            current = first ? &it->second : nullptr;
            continue;
        }
        std::string_view key, value;
        if (current && KeyLine(line.text, &key, &value)) {
            current->keyNames.push_back(key);
            // An earlier value stays: x=1 then X=2 lists both names but answers 1.
            current->values.try_emplace(FoldedName(key), value);
        }
    }
}

const ProfileIndex::Section* ProfileIndex::Find(std::string_view section) const {
    auto it = sections_.find(FoldedName(section));
    return it == sections_.end() ? nullptr : &it->second;
}

const std::string_view* ProfileIndex::Value(std::string_view section, std::string_view key) const {
    const Section* s = Find(section);
    if (!s) return nullptr;
    auto it = s->values.find(FoldedName(key));
    return it == s->values.end() ? nullptr : &it->second;
}

const std::vector<std::string_view>* ProfileIndex::KeyNames(std::string_view section) const {
    const Section* s = Find(section);
    return s ? &s->keyNames : nullptr;
}

} // namespace platform::profile
