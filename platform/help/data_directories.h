// Where the program's data files (the help file) are: found from the running
// executable's own place, so an installed tree works wherever it was put.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The directory of the running executable, symbolic links resolved; empty
// when the system does not say.
std::string ExecutableDirectory();

// The data directories to look in, in order: the installed one, relative to
// the executable (bin/../share/dud), then the build tree's staging
// directory beside the executable (share/dud). Empty without an executable.
std::vector<std::string> DataDirectories();

} // namespace platform
