#pragma once

#include "sys/status.h"
#include "sys/strings.h"

#include <string>

namespace vorlane {

// The system's text for an error number.
std::string ErrnoText(int errorCode);

// path as it is when it begins with "/", else the current directory + path.
NarrowString AbsolutePath(const NarrowString& path);

// The folder part of a path, up to and including its last "/" (empty when none).
NarrowString FolderOf(const NarrowString& path);

// folder + name, with "Copy of " put in front of name until nothing of that
// name is there (a dangling link counts as something).
NarrowString FreeBackupPath(const NarrowString& folder, const NarrowString& name);

// True when something (a file, a folder, a link) is at path.
bool SomethingAt(const NarrowString& path);

// Makes the entries of a folder (renames, new files) durable.
Status SyncFolder(const NarrowString& folder);

// Makes a file's content durable.
Status SyncFile(const NarrowString& path);

// Renames and makes the renaming durable in both folders.
Status RenameDurably(const NarrowString& from, const NarrowString& to);

// Copies a regular file with its permission bits: written beside the target,
// synced and renamed into place, so the target is absent or whole.
Status CopyFileDurably(const NarrowString& from, const NarrowString& to);

} // namespace vorlane
