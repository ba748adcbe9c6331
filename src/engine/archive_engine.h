#pragma once

#include "engine/engine_kind.h"
#include "engine/stage_observer.h"
#include "sys/status.h"
#include "sys/strings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane {

// How a removal run rewrites updateSite.zip. The run (TrimJob) holds the kit
// lock, checks the kit, plans, and edits the manifest; an engine only
// replaces the archive by one without the files the prefixes select, and
// gives the original archive its backup name.
//
// Adding an engine:
//   1. a class derived from ArchiveEngine whose Begin returns an
//      ArchiveRewrite of its own; everything it needs is copied into it
//      (settings in the engine's constructor, the run's data in ArchiveTask);
//   2. its stages, each with a status text of its own: RewriteStages leave
//      the new archive at updateSite.zip and the original whole under the
//      backup name, ClosingStages (may be none) run after the manifest
//      stages; a stage that fails returns the reason, the job then calls
//      PutBack and RemoveLeftovers and reports "Failed at <stage text>";
//   3. PutBack must work from any point: before the first stage, after any
//      stage (also a failed one, whatever it left halfway), after all of them;
//   4. a case in MakeEngine (trim/engine_factory.cpp) and in EngineKind;
//   5. a row in the stage tables of tests/operation/trim_job_test.cpp, which
//      fail and cancel the run at every stage of every engine.
// The observer given to Begin may be asked (CancelRequested) inside a long
// stage; a stage that stops for it returns a failure like any other.

// What an engine is given for one run.
struct ArchiveTask {
    NarrowString kitFolder;   // absolute, with a trailing separator
    NarrowString archivePath; // kitFolder + updateSite.zip
    std::vector<WideString> deletePrefixes;
};

// One stage of a run: the text the front end shows, then the work.
struct RunStage {
    std::string_view statusText;
    std::function<Status()> work;
};

// What a rewrite did, once its stages are through.
struct ArchiveFigures {
    NarrowString archiveBackup; // the name the original archive got
    std::uint64_t entriesRemoved = 0;
    std::uint64_t bytesRemoved = 0; // uncompressed
    std::string note;               // what the user should know of a rewrite that worked; may be empty
};

// One run's rewrite of the archive.
class ArchiveRewrite {
public:
    virtual ~ArchiveRewrite() = default;

    virtual std::vector<RunStage> RewriteStages() = 0;
    virtual std::vector<RunStage> ClosingStages() = 0;

    // Makes the archive what it was before the run (the original back at
    // updateSite.zip, no backup name of this run left). What could not be
    // undone is appended to problems, one "\n     " line each.
    virtual void PutBack(std::string& problems) = 0;
    // Removes what the run made outside the kit (a private area); returns
    // what is left of it, for the message, or nothing.
    virtual std::string RemoveLeftovers() = 0;

    virtual ArchiveFigures Figures() const = 0;
};

class ArchiveEngine {
public:
    virtual ~ArchiveEngine() = default;
    virtual EngineKind Kind() const = 0;
    // Prepares one run's rewrite; the kit is not touched. A failure stops the
    // run before its archive stages, with this message.
    virtual Result<std::unique_ptr<ArchiveRewrite>> Begin(ArchiveTask task, StageObserver& observer) = 0;
};

} // namespace vorlane
