#pragma once

#include "sys/status.h"
#include "sys/strings.h"

#include <vector>

namespace vorlane {

// The names in a folder, without "." and "..", in the order the system
// lists them. A folder that is not there holds nothing; a folder that cannot
// be opened or read to its end is a failure that names it and the system's
// reason, never an empty list.
Result<std::vector<NarrowString>> ListFolder(const NarrowString& folder);

} // namespace vorlane
