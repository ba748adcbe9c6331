#pragma once

#include "sys/status.h"
#include "sys/step_result.h"
#include "sys/strings.h"
#include "sys/temp_area.h"

#include <sys/types.h>

#include <string_view>

namespace vorlane {

// Hidden names of the private areas in which new folders are built.
inline constexpr std::string_view kStagedFolderPrefix = ".vorlane-output-";

// A new folder built beside its place and given its name in one rename, so
// the name shows nothing or the whole folder. It is built inside a private,
// locked area in the target's parent folder; a crash leaves only that area,
// which RemoveAbandonedStagedFolders removes once its lock is gone. A folder
// never committed is removed, with its area, when the object goes.
class StagedFolder {
public:
    // The area beside target (a path without trailing separator, whose
    // parent folder exists), holding the empty folder that becomes target.
    static Result<StagedFolder> Create(const NarrowString& target);

    StagedFolder(StagedFolder&& other) noexcept;
    StagedFolder& operator=(StagedFolder&& other) noexcept;
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;
    ~StagedFolder() { Discard(); }

    // The folder being built, with a trailing separator.
    const NarrowString& Path() const { return m_path; }

    // Makes everything written into the folder durable, gives it these
    // permission bits and then the target's name: only while nothing is
    // there, or an empty folder (EEXIST, changing nothing, otherwise).
    // Afterwards the area goes.
    StepResult Commit(mode_t mode);

    // Removes the folder and its area now, unless committed.
    void Discard();

private:
    StagedFolder(NarrowString target, LockedDirectory area, NarrowString path)
        : m_target(std::move(target)), m_area(std::move(area)), m_path(std::move(path))
    {
    }
    StepResult Rename();

    NarrowString m_target;
    LockedDirectory m_area; // path empty once committed or discarded
    NarrowString m_path;
};

// Why target cannot become a new folder (something other than an empty
// folder is there, or its parent is no folder); Ok when it can.
Status CheckNewFolderTarget(const NarrowString& target);

// Removes the areas that builds killed before they finished left directly in
// parent; those in use stay.
void RemoveAbandonedStagedFolders(const NarrowString& parent);

} // namespace vorlane
