#pragma once

#include "sys/strings.h"

#include <vector>

namespace vorlane::test {

// The folder operations of the first design, kept as the reference that the
// one-walk deletion of the program is checked and measured against. Neither
// follows a link; folders whose names begin with "." are skipped.

// Deletes every file directly in folder that the pattern selects (the
// wildcard rules of MatchesPattern), and every file below each selected
// subfolder; the folders stay. True when every selected file directly in the
// folder was deleted; a missing folder has nothing to delete (true).
[[nodiscard]] bool DeleteMatchingFiles(const NarrowString& folder, const WideString& pattern);

// Appends every folder below folder, in pre-order, siblings in the order the
// system lists them. False when a folder could not be read.
[[nodiscard]] bool FindSubdirectories(const NarrowString& folder, std::vector<NarrowString>& list);

} // namespace vorlane::test
