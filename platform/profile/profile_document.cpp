#include "platform/profile/profile_document.h"

#include "platform/profile/profile_syntax.h"

#include <algorithm>

namespace platform::profile {

namespace {

std::string Joined(std::string_view a, std::string_view b, std::string_view c) {
    std::string s;
    s.reserve(a.size() + b.size() + c.size());
    s.append(a).append(b).append(c);
    return s;
}

} // namespace

ProfileDocument::ProfileDocument(std::string_view data) : mark_(ByteOrderMarkOf(data)) {
    for (const LineView& l : SplitLines(data)) {
        lines_.push_back({std::string(l.text), std::string(l.ending)});
        std::string_view name;
        if (SectionName(l.text, &name))
            headers_[FoldedName(name)].push_back(std::prev(lines_.end()));
    }
}

ProfileDocument::Section* ProfileDocument::FindSection(std::string_view section) {
    std::string name = FoldedName(section);
    if (auto it = sections_.find(name); it != sections_.end()) return &it->second;
    auto h = headers_.find(name);
    if (h == headers_.end() || h->second.empty()) return nullptr;
    Section s;
    s.header = s.lastContent = h->second.front();
    for (LineRef l = std::next(s.header); l != lines_.end(); ++l) {
        std::string_view ignored;
        if (SectionName(l->text, &ignored)) break;
        if (!Trim(l->text).empty()) s.lastContent = l;
        std::string_view key, value;
        if (KeyLine(l->text, &key, &value)) s.keys[FoldedName(key)].push_back(l);
    }
    return &sections_.emplace(std::move(name), std::move(s)).first->second;
}

// New lines take the file's own line ending; only the last line can lack one.
std::string_view ProfileDocument::Eol() const {
    for (const Line& l : lines_)
        if (!l.ending.empty()) return l.ending;
    return "\n";
}

// A line whose text ends in a carriage return keeps it only before a
// "\r\n": after a bare "\n" the two would read as the line's end.
void ProfileDocument::KeepFinalReturn(Line& line) {
    if (line.ending == "\n" && !line.text.empty() && line.text.back() == '\r') line.ending = "\r\n";
}

// A line added after the file's last line takes over its missing final
// newline: the file keeps ending as it did.
ProfileDocument::LineRef ProfileDocument::InsertAfter(LineRef at, std::string text) {
    std::string eol(Eol());
    LineRef next = std::next(at);
    if (next == lines_.end() && at->ending.empty()) {
        at->ending = eol;
        KeepFinalReturn(*at);
        eol.clear();
    }
    LineRef added = lines_.insert(next, Line{std::move(text), std::move(eol)});
    KeepFinalReturn(*added);
    return added;
}

void ProfileDocument::Set(std::string_view section, std::string_view key, std::string_view text) {
    Section* s = FindSection(section);
    const std::string keyLine = Joined(Trim(key), "=", text);
    if (!s) {
        // A new section at the end of the file.
        std::string header = Joined("[", Trim(section), "]");
        LineRef h;
        if (lines_.empty()) {
            lines_.push_back({std::move(header), std::string(Eol())});
            h = std::prev(lines_.end());
        } else {
            h = InsertAfter(std::prev(lines_.end()), std::move(header));
        }
        headers_[FoldedName(section)].push_back(h);
        s = FindSection(section);
        LineRef k = InsertAfter(h, keyLine);
        s->lastContent = k;
        s->keys[FoldedName(key)].push_back(k);
        return;
    }
    auto it = s->keys.find(FoldedName(key));
    if (it != s->keys.end() && !it->second.empty()) {
        std::string& line = it->second.front()->text;
        std::string_view k, value;
        KeyLine(line, &k, &value);
        if (value == Trim(text)) return; // reads so already
        // The key as spelt, "=" and the blanks after it stay.
        std::size_t keep = line.find('=') + 1;
        while (keep < line.size() && IsBlank(line[keep]))
            ++keep;
        line.replace(keep, std::string::npos, text);
        KeepFinalReturn(*it->second.front());
        return;
    }
    LineRef k = InsertAfter(s->lastContent, keyLine);
    s->lastContent = k;
    s->keys[FoldedName(key)].push_back(k);
}

void ProfileDocument::DeleteKey(std::string_view section, std::string_view key) {
    Section* s = FindSection(section);
    if (!s) return;
    auto it = s->keys.find(FoldedName(key));
    if (it == s->keys.end()) return;
    std::vector<LineRef> doomed = std::move(it->second);
    s->keys.erase(it);
    LineRef last = std::prev(lines_.end());
    bool lastGoesWithoutEnding = false;
    // From the end, so that the section's last content line can step back
    // over lines that go too.
    for (auto d = doomed.rbegin(); d != doomed.rend(); ++d) {
        LineRef line = *d;
        if (line == last && line->ending.empty()) lastGoesWithoutEnding = true;
        if (line == s->lastContent) {
            do
                --s->lastContent;
            while (Trim(s->lastContent->text).empty());
        }
        lines_.erase(line);
    }
    // The file ended without a newline: so it still does, unless the line
    // now last is a blank one, which would vanish with its ending.
    if (lastGoesWithoutEnding && !lines_.empty() && !lines_.back().text.empty())
        lines_.back().ending.clear();
}

void ProfileDocument::DeleteSection(std::string_view section) {
    std::string name = FoldedName(section);
    auto h = headers_.find(name);
    if (h == headers_.end()) return;
    sections_.erase(name);
    for (LineRef header : h->second) {
        LineRef end = std::next(header);
        std::string_view ignored;
        while (end != lines_.end() && !SectionName(end->text, &ignored))
            ++end;
        // Key lines of the section that an index of its own may hold: only
        // the first section of the name has one, and it is gone above.
        lines_.erase(header, end);
    }
    headers_.erase(h);
}

std::string ProfileDocument::Text() const {
    std::size_t size = mark_.size();
    for (const Line& l : lines_)
        size += l.text.size() + l.ending.size();
    std::string out;
    out.reserve(size);
    out += mark_;
    for (const Line& l : lines_) {
        out += l.text;
        out += l.ending;
    }
    return out;
}

} // namespace platform::profile
