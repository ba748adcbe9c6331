#pragma once

#include "sys/status.h"
#include "sys/strings.h"

namespace vorlane {

// Renames of entries in the same file system that the system carries out as
// one step, so that nothing in between can be seen or left by a crash. Both
// make the change durable in the folders involved before they succeed.

// Moves from to to; fails, changing nothing, when something is at to.
Status RenameNoReplace(const NarrowString& from, const NarrowString& to);

// Swaps the two entries: each name afterwards holds what the other held.
Status ExchangeEntries(const NarrowString& first, const NarrowString& second);

} // namespace vorlane
