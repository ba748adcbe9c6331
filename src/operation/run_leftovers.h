#pragma once

#include "sys/status.h"
#include "sys/strings.h"

#include <vector>

namespace vorlane {

// What kit operations leave in the kit folder and its deploy folder only
// while they run: files being written (AtomicFile's) and a restore's
// set-aside folders. A failure to look at a folder is a failure, never
// "nothing there".

// The regular files of both kinds: files being written, and the files in
// set-aside folders (where a run's file may be found again).
Result<std::vector<NarrowString>> LeftoverFiles(const NarrowString& kitFolder);

// Whether anything of either kind is there.
Result<bool> RunLeftoversThere(const NarrowString& kitFolder);

// Removes a set-aside folder: its files, then (once their removal is
// durable) its mark and the folder itself, so that no crash leaves a folder
// that holds files but no mark. One without its mark goes only while it
// holds regular files alone. Names the file and the reason on failure.
Status RemoveSetAsideFolder(const NarrowString& folder);

// Removes everything of both kinds (files being written only when they are
// regular files of ours), and the temporary areas of tools runs that died.
// Goes on past a failure and tells the first.
Status RemoveRunLeftovers(const NarrowString& kitFolder);

} // namespace vorlane
