#include "platform/profile/profile_cache.h"

#include "platform/profile/profile.h"
#include "platform/profile/profile_file.h"

#include <ctime>
#include <sys/stat.h>
#include <vector>

namespace platform {

namespace {

timespec (*cacheClock)() = nullptr;
unsigned long parses = 0;

} // namespace

void SetProfileCacheClock(timespec (*now)()) {
    cacheClock = now;
}

unsigned long ProfileParseCount() {
    return parses;
}

} // namespace platform

namespace platform::profile {

namespace {

// Longer than the clock tick of any local file system's timestamps; a file
// whose times have no fraction of a second may live on one that keeps only
// seconds (or two of them), and gets longer.
constexpr long long kSettleNs = 100'000'000;
constexpr long long kCoarseSettleNs = 2'100'000'000;

struct Identity {
    dev_t dev;
    ino_t ino;
    off_t size;
    timespec mtime, ctime;
    bool operator==(const Identity& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

struct Entry {
    std::string path;
    Identity id;
    bool settled;
    std::shared_ptr<const ProfileIndex> index;
};

// A few files at most: the program reads one.
constexpr std::size_t kEntries = 4;
std::vector<Entry> entries;

long long Ns(const timespec& t) {
    return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

timespec Now() {
    if (cacheClock) return cacheClock();
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return t;
}

std::shared_ptr<const ProfileIndex> Empty() {
    static const auto empty = std::make_shared<const ProfileIndex>(std::string());
    return empty;
}

} // namespace

std::shared_ptr<const ProfileIndex> CachedProfile(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return Empty();
    const Identity seen{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    Entry* entry = nullptr;
    for (Entry& e : entries)
        if (e.path == path) entry = &e;
    if (entry && entry->settled && entry->id == seen) return entry->index;

    // The status of what is read is the one that counts.
    std::string data, why;
    if (ReadWholeFile(path, &data, &st, &why) != ReadResult::Ok) return Empty();
    const Identity id{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    ++parses;
    auto index = std::make_shared<const ProfileIndex>(std::move(data));
    const long long now = Ns(Now());
    const long long settle =
        id.mtime.tv_nsec == 0 || id.ctime.tv_nsec == 0 ? kCoarseSettleNs : kSettleNs;
    const bool settled = now - Ns(id.mtime) > settle && now - Ns(id.ctime) > settle;
    if (!entry) {
        if (entries.size() >= kEntries) entries.erase(entries.begin());
        entries.push_back({path, id, settled, index});
    } else {
        *entry = {path, id, settled, index};
    }
    return index;
}

} // namespace platform::profile
