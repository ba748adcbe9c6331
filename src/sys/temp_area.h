#pragma once

#include "sys/status.h"
#include "sys/strings.h"
#include "sys/unique_fd.h"

#include <string_view>

namespace vorlane {

// The file that marks a folder as made by MakePrivateDirectory.
inline constexpr std::string_view kPrivateFolderMark = ".vorlane-area";

// The folder for temporary work: $TMPDIR when it names a folder that we can
// write to, else /tmp when we can, else empty. Ends with a separator.
NarrowString TempRoot();

// Makes a new folder that only we can enter (mode 0700) inside parent, named
// namePrefix followed by a unique ending; gives its path with a trailing
// separator.
Result<NarrowString> MakePrivateDirectory(const NarrowString& parent, std::string_view namePrefix);

// Removes a private folder that holds nothing but what MakePrivateDirectory
// put there; fails, changing nothing else, when it holds more.
Status RemoveEmptyPrivateDirectory(const NarrowString& folder);

// Marks a folder of ours as in use for as long as the returned lock stays
// open: an exclusive lock on the folder itself, which the system drops when
// the process ends, however it ends. Fails without waiting when another
// holds it, and when the folder is a link, not ours, or no longer at its path.
Result<UniqueFd> LockPrivateDirectory(const NarrowString& folder);

// A private folder (path with a trailing separator) and the lock that marks
// it as in use.
struct LockedDirectory {
    NarrowString path;
    UniqueFd lock;
};

// MakePrivateDirectory, and the new folder locked before anyone else can
// take it for abandoned.
Result<LockedDirectory> MakeLockedPrivateDirectory(const NarrowString& parent, std::string_view namePrefix);

// Removes, with all they hold, the folders that runs killed before they could
// clean up left directly in root: real folders of ours named namePrefix and a
// unique ending of MakePrivateDirectory, whose lock nobody holds. Links,
// other names, other owners' folders and folders in use stay; so does what
// cannot be removed, which is nobody's failure.
void RemoveAbandonedPrivateDirectories(const NarrowString& root, std::string_view namePrefix);

} // namespace vorlane
