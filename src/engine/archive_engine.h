#pragma once

#include "engine/engine_kind.h"
#include "engine/stage_observer.h"
#include "sys/status.h"
#include "sys/strings.h"
#include "zip/zip_reader.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane {

// How a removal run rewrites updateSite.zip. The run (TrimJob) holds the kit
// lock, checks the kit, plans, journals and takes every step that changes
// the kit: the archive's backup name, the new archive taking its place, the
// manifest. An engine only writes the new archive into the file it is given.
//
// Adding an engine:
//   1. a class derived from ArchiveEngine whose Begin returns an
//      ArchiveRewrite of its own; everything it needs is copied into it
//      (settings in the engine's constructor, the run's data in ArchiveTask);
//   2. its stages, each with a status text of its own: RewriteStages write
//      the new archive into ArchiveTask::newArchive and say where the run
//      takes its kit steps (KitStep); ClosingStages (may be none) run after
//      the manifest stages; a stage that fails returns the reason, the run
//      then puts the kit back and reports "Failed at <stage text>";
//   3. RemoveLeftovers removes what it made outside the kit, from any point;
//   4. a case in MakeEngine (engine/engine_factory.cpp) and in EngineKind;
//   5. a row in the stage tables of tests/operation/trim_job_test.cpp, which
//      fail and cancel the run at every stage of every engine.
// The observer given to Begin may be asked (CancelRequested) inside a long
// stage; a stage that stops for it returns a failure like any other.

// What an engine is given for one run.
struct ArchiveTask {
    NarrowString kitFolder;   // absolute, with a trailing separator
    NarrowString archivePath; // kitFolder + updateSite.zip
    std::vector<WideString> deletePrefixes;
    int newArchive = -1; // an empty file, open for writing, that the run puts in the archive's place
    // The archive, open for reading, and its directory, as the run read them
    // under the kit lock: an engine that reads the archive starts from these
    // (-1 and none: it opens and reads it itself).
    int archive = -1;
    std::shared_ptr<const ZipDirectory> directory{};
    // Whether the run needs the new archive's SHA-256 (ArchiveFigures): only
    // a run that leaves a run record does.
    bool hashNewArchive = true;
};

// A step of the run's own that a stage of the engine carries: the archive's
// backup name taken before the stage's work, or the new archive put in the
// archive's place after it.
enum class KitStep { None, BackUpArchive, PlaceArchive };

// One stage of a run: the text the front end shows, then the work.
struct RunStage {
    std::string_view statusText;
    std::function<Status()> work;
    KitStep kitStep = KitStep::None;
};

// What a rewrite did, once its stages are through.
struct ArchiveFigures {
    std::uint64_t entriesRemoved = 0;
    std::uint64_t bytesRemoved = 0; // uncompressed
    std::string note;               // what the user should know of a rewrite that worked; may be empty
    // The piece digest (PieceHasher) of the new archive as the engine read it
    // back once written; empty when the engine did not, and the run hashes
    // the file itself.
    std::string newArchivePieceDigest{};
    std::uint64_t newArchiveSize = 0;
};

// One run's rewrite of the archive.
class ArchiveRewrite {
public:
    virtual ~ArchiveRewrite() = default;

    virtual std::vector<RunStage> RewriteStages() = 0;
    virtual std::vector<RunStage> ClosingStages() = 0;

    // Removes what the run made outside the kit (a private area), from any
    // point of the run.
    virtual Status RemoveLeftovers() = 0;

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
