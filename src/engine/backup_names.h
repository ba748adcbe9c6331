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

// Exact names, for a run that chose its backup names beforehand
// (FreeBackupPath): the file at path gets target as a second name (a hard
// link, so nothing is copied), or a copy of it with its permission bits
// (written beside, synced, then moved to the name, which shows either
// nothing or the whole copy), or the link where the file system has one,
// else the copy (BackUpAs). Each fails with EEXIST, changing nothing, when
// target is taken, and tells a step that happened though its folder's sync
// failed.
StepResult LinkAs(const NarrowString& path, const NarrowString& target);
StepResult CopyAs(const NarrowString& path, const NarrowString& target);
StepResult BackUpAs(const NarrowString& path, const NarrowString& target);

} // namespace vorlane
