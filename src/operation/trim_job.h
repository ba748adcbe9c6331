#pragma once

#include "engine/archive_engine.h"
#include "engine/engine_texts.h"
#include "manifest/install_feature.h"
#include "manifest/kit_fingerprint.h"
#include "manifest/xml_document.h"
#include "operation/job_status.h"
#include "plan/directory_selection.h"
#include "sys/status.h"
#include "sys/strings.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace vorlane {

// Everything a removal run works on, copied out of the loaded kit: the run
// shares nothing with the front end that made it.
struct TrimJobInput {
    NarrowString kitFolder; // absolute, with a trailing separator
    std::vector<WideString> selectedIds;
    std::vector<WideString> selectedNames; // their display names, for the run record
    InstallFeatureMap allFeatures;         // every installfeature of the manifest, for planning
    XmlDocument manifest;                  // the job's own copy of the loaded manifest
    KitFingerprint fingerprint;            // the kit as it was loaded
    // Empty: the kit is trimmed in place. Else the new folder (absolute,
    // without trailing separator) that receives the trimmed kit, leaving
    // the kit as it is (trim_into_folder.h).
    NarrowString outputFolder;
    // The archive as it was read to plan this run (OpenRunArchive): the run
    // starts from it when, under the kit lock, the archive is still that file
    // unchanged (ReuseOrOpenRunArchive); else, and without one, it reads the
    // archive itself.
    std::optional<RunArchive> plannedArchive;
};

struct TrimJobResult {
    JobStatus status = JobStatus::Failed;
    Status outcome = Status::Ok(); // the message of every status but Completed
    KitLeft left;                  // after Failed or Cancelled: whether the kit was put back
    EngineKind engine = kDefaultEngine;
    // Only what the run actually used, and only after a complete run.
    NarrowString outputFolder; // the new folder that holds the trimmed kit; empty for a trim in place
    NarrowString archiveBackup;
    NarrowString manifestBackup;
    bool archiveKept = false; // nothing left the archive: it kept its bytes, its backup is a second name of it
    XmlDocument editedManifest;
    std::vector<WideString> deletePrefixes; // as planned, in the order found
    std::uint64_t entriesRemoved = 0;
    std::uint64_t bytesRemoved = 0; // uncompressed
    std::string note; // on a complete run: the engine's (entries it could not check), or that the archive was kept; may
                      // be empty
};

// One removal run, model of a job that owns what it works on. Run holds the
// kit lock throughout, checks that the kit is the one that was loaded, plans
// the deletion prefixes, lets the engine rewrite the archive, backs up and
// edits the manifest, and leaves a run record beside the backups for a later
// restore. All or nothing: on a failure, or when the observer asks to stop
// between stages, the kit is put back exactly as it was.
class TrimJob {
public:
    TrimJob(TrimJobInput input, std::unique_ptr<ArchiveEngine> engine);

    EngineKind Engine() const { return m_engine->Kind(); }

    // Runs once; the observer is called on the calling thread.
    TrimJobResult Run(StageObserver& observer) &&;

private:
    TrimJobInput m_input;
    std::unique_ptr<ArchiveEngine> m_engine;
};

} // namespace vorlane
