#pragma once

#include "sys/status.h"
#include "sys/step_result.h"
#include "sys/strings.h"

#include <string_view>

namespace vorlane {

// Backups are named "Copy of NAME" in the folder of NAME; when that is taken,
// "Copy of " is put in front once more, and so on. The name is taken in the
// same step that creates it (a link or a rename that fails when the name
// exists), so a backup made meanwhile by someone else is never overwritten:
// the next name is used instead.

inline constexpr std::string_view kBackupPrefix = "Copy of ";

// folder + name, with "Copy of " put in front of name until nothing of that
// name is there (a dangling link counts as something). Only a forecast: a
// backup itself takes its name in the step that creates it.
NarrowString FreeBackupPath(const NarrowString& folder, const NarrowString& name);

// Gives the file at path a second name: the first free backup name of name
// in folder. A hard link, so nothing is copied; where the file system has no
// hard links, a durable copy. Returns the path it took; the folder's new
// entry is durable.
Result<NarrowString> LinkAsBackup(const NarrowString& path, const NarrowString& folder, const NarrowString& name);

// Copies the regular file at path, with its permission bits, to the first
// free backup name of name in folder: written beside, synced, then moved to
// the name. The name shows either nothing or the whole copy. Returns the path
// it took.
Result<NarrowString> CopyAsBackup(const NarrowString& path, const NarrowString& folder, const NarrowString& name);

// Exact names, for a run that chose its backup names beforehand: the file at
// path gets target as a second name (a hard link), or a copy of it, or both
// where the file system has no hard links (BackUpAs). Each fails with EEXIST,
// changing nothing, when target is taken, and tells a step that happened
// though its folder's sync failed.
StepResult LinkAs(const NarrowString& path, const NarrowString& target);
StepResult CopyAs(const NarrowString& path, const NarrowString& target);
StepResult BackUpAs(const NarrowString& path, const NarrowString& target);

} // namespace vorlane
