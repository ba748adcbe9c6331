#pragma once

#include "engine/archive_engine.h"
#include "engine/stage_observer.h"
#include "operation/trim_job.h"
#include "sys/status.h"
#include "sys/strings.h"

#include <string_view>

namespace vorlane {

// A trim into a new folder writes the trimmed kit there and leaves the kit
// as it is: the folder holds every file and folder of the kit as it is,
// except the new archive and the edited manifest, and nothing that runs
// leave (backups, run records, journals, files being written). It is built
// beside its place and named in one rename (StagedFolder), so it appears
// whole or not at all.

// The output folder as a trim uses it: absolute, normal, without trailing
// separator.
NarrowString OutputFolderPath(const NarrowString& given);

// Why a trim of the kit cannot go into output (a path of OutputFolderPath):
// something other than an empty folder is there, its parent is missing, or
// it lies inside the kit (the kit would change). Ok when it can.
Status CheckOutputFolder(const NarrowString& kitFolder, const NarrowString& output);

// Whether a copy of the kit into a new folder leaves this entry out (its path
// relative to the kit folder): what runs leave, and the archive when it is
// rewritten.
bool LeftOutOfOutput(std::string_view relativePath, bool archiveRewritten);

// The run of a TrimJob whose input names an output folder; the kit lock is
// held throughout, so no run changes the kit while it is copied.
TrimJobResult TrimIntoFolder(TrimJobInput& input, ArchiveEngine& engine, StageObserver& observer);

} // namespace vorlane
