#pragma once

#include "sys/step_result.h"
#include "sys/strings.h"

namespace vorlane {

// Renames of entries in the same file system that the system carries out as
// one step, so that nothing in between can be seen or left by a crash. Each
// then syncs the folders involved; a failed sync after the rename is
// NotDurable, never NotDone.

// Moves from to to, replacing what is at to.
StepResult RenameReplacing(const NarrowString& from, const NarrowString& to);

// Moves from to to; NotDone (EEXIST), changing nothing, when something is at to.
StepResult RenameNoReplace(const NarrowString& from, const NarrowString& to);

// Swaps the two entries: each name afterwards holds what the other held.
StepResult ExchangeEntries(const NarrowString& first, const NarrowString& second);

// Removes a file's name and syncs its folder; a missing name is no failure.
StepResult RemoveName(const NarrowString& path);

} // namespace vorlane
