#pragma once

#include "sys/atomic_file.h"
#include "sys/status.h"
#include "sys/strings.h"

#include <dirent.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace vorlane {

// The system's text for an error number.
std::string ErrnoText(int errorCode);

// Writes all of bytes to fd, going on after interruptions; false (errno set)
// when the system refuses a write.
[[nodiscard]] bool WriteAll(int fd, std::string_view bytes);

// Copies what is left to read from one descriptor to another, going on after
// interruptions.
Status CopyContent(int from, int to);

// path as it is when it begins with "/", else the current directory + path.
NarrowString AbsolutePath(const NarrowString& path);

// AbsolutePath with "." and ".." parts and repeated separators taken out by
// the text alone (no link is followed); a trailing separator stays.
NarrowString AbsoluteNormalPath(const NarrowString& path);

// The folder part of a path, up to and including its last "/" (empty when none).
NarrowString FolderOf(const NarrowString& path);

// True when something (a file, a folder, a link) is at path.
bool SomethingAt(const NarrowString& path);
// Whether path names something (a link is followed): false when nothing is
// there, a failure that names the path and the reason when it cannot be
// looked at.
Result<bool> LookedUp(const NarrowString& path);
// Whether path names a folder (a link is followed): false when nothing is
// there or it is something else, a failure as LookedUp's otherwise.
Result<bool> FolderAt(const NarrowString& path);

// Makes the entries of a folder (renames, new files) durable; an empty folder
// is the current directory.
Status SyncFolder(const NarrowString& folder);

// A copy of the regular file at from, with its permission bits, as an
// AtomicFile in folder, not yet committed.
Result<AtomicFile> CopyToNewFile(const NarrowString& from, const NarrowString& folder);

// Twelve random hex digits for a unique name (empty when the system has no
// randomness to give).
NarrowString RandomEnding();

// Closes a folder stream when it goes.
struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;

} // namespace vorlane
