// Reads of a settings file that has not changed are served from one parse.
// A file is taken as unchanged while its device, inode, size, modification
// and status-change times (to the nanosecond) stay; a parse made while the
// file had just changed is not trusted, because a change within the same
// clock tick of the file system would leave those times as they were.
#pragma once

#include "platform/profile/profile_index.h"

#include <memory>
#include <string>

namespace platform::profile {

// The parsed file at path; an empty one when it is missing or cannot be read.
std::shared_ptr<const ProfileIndex> CachedProfile(const std::string& path);

} // namespace platform::profile
