#pragma once

#include "engine/direct_engine.h"
#include "engine/engine_kind.h"
#include "engine/stage_observer.h"
#include "engine/tool_lookup.h"
#include "engine/tools_engine.h"
#include "l10n/properties_reader.h"
#include "manifest/kit.h"
#include "operation/feature_choice.h"
#include "operation/selection_plan.h"
#include "operation/trim_job.h"
#include "operation/trim_plan.h"
#include "plan/directory_selection.h"
#include "sys/status.h"
#include "sys/strings.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorlane {

// What a front end needs to confirm and run one trim: the checked choice, its
// plan, and a job ready to run. When any id is unknown, or no kit is loaded,
// neither a plan nor a job is made and both say why.
struct PreparedTrim {
    FeatureChoice choice;
    Result<TrimPlan> plan; // the forecast; fails when the archive's directory cannot be read
    Result<TrimJob> job;   // fails when the choice is refused or the engine cannot be made
};

// What a front end has chosen: the loaded kit, the selection, the tools and
// the engine; the one way from a kit path and chosen ids to a trim job. Jobs
// take copies of what they need and share nothing with the session, so a job
// can run on another thread while the session stays with the front end.
class TrimSession {
public:
    // Looks for zip and unzip on PATH (DiscoverArchiveTools).
    ToolDiscovery DiscoverTools();

    // Replaces the loaded kit by the kit that path stands for: any path in
    // the kit folder (KitLocationOfGivenPath), after the recovery of a run
    // that died in it (RecoverKit). On failure the kit loaded before (if
    // any) stays, and the status carries the message to show; a kit that
    // recovery could not bring back is refused.
    Status LoadKit(const NarrowString& path, PropertiesTrace trace = {});
    // The same without the recovery, for a front end that found the kit
    // folder and recovered it itself (RecoverKit): one recovery per command.
    // location is the folder, as KitLocationOfGivenPath gives it.
    Status LoadRecoveredKit(const NarrowString& location, PropertiesTrace trace = {});
    // What the last load's recovery did, in one line (empty: nothing).
    const std::string& RecoveryNote() const { return m_recoveryNote; }
    Kit* CurrentKit() { return m_kit.get(); }

    // Checks the ids chosen for removal (ChooseFeatures), plans their trim and
    // makes the job with the chosen engine. Changes nothing in the session.
    // With an output folder (any path; OutputFolderPath) the job writes the
    // trimmed kit there and leaves the kit as it is; a folder that cannot be
    // used (CheckOutputFolder) fails the job, with the reason.
    PreparedTrim PrepareTrim(const std::vector<WideString>& ids, const NarrowString& outputFolder = {});

    // A planner of the loaded kit's selections (KitPlanner), from a reading
    // of its archive that the session keeps: PrepareTrim plans from it, and
    // its job starts from it, while the archive is still that file
    // unchanged (IsStillTheFileRead). Fails when no kit is loaded or the
    // archive's directory cannot be read, naming the archive.
    Result<KitPlanner> MakePlanner();

    // Chooses the installfeatures to remove (ids of the listed ones, in list
    // order) with their display names, for MakeJob. An id that the list does
    // not offer is refused: the selection stays as it was and the status
    // names the id.
    Status SelectFeatures(const std::vector<WideString>& ids);

    // The folder in which a run makes its private area, in place of $TMPDIR
    // or /tmp; a folder that cannot be used stops the run before it starts.
    void SetTempRoot(NarrowString folder) { m_tempRoot = std::move(folder); }
    void SetEngine(EngineKind kind) { m_engine = kind; }
    EngineKind Engine() const { return m_engine; }
    // The language of the names from the next LoadKit on (IsLanguageCode;
    // the default language's until set).
    void SetLanguage(NarrowString code) { m_language = std::move(code); }
    const NarrowString& Language() const { return m_language; }
    // The direct engine checks every kept entry's data unless this is off.
    void SetVerify(bool verify) { m_direct.verify = verify; }
    bool Verify() const { return m_direct.verify; }
    // Threads for that check; 0: one per core.
    void SetVerifyThreads(unsigned threads) { m_direct.threads = threads; }

    // A job that removes the selection from the loaded kit with the chosen
    // engine; fails when no kit is loaded or the engine cannot be made.
    Result<TrimJob> MakeJob() const;
    // Its parts: copies of what the job works on, and the tools engine's settings.
    Result<TrimJobInput> MakeJobInput() const;
    ToolsEngineSettings ToolsSettings() const;
    // Takes in what a complete run left: the kit's document becomes the
    // edited manifest. Other results, and runs into a new folder, change
    // nothing.
    void Adopt(TrimJobResult& result);

    const std::vector<WideString>& SelectedIds() const { return m_selectedIds; }
    const std::vector<WideString>& SelectedNames() const { return m_selectedNames; }
    const NarrowString& ZipTool() const { return m_zipTool; }
    const NarrowString& UnzipTool() const { return m_unzipTool; }

private:
    Result<TrimJobInput> JobInput(std::vector<WideString> ids, std::vector<WideString> names) const;
    Result<TrimJob> JobOf(Result<TrimJobInput> input) const;

    // The archive of the kit as it is opened (a kept reading, or a new one).
    Result<RunArchive> OpenArchive() const;

    std::unique_ptr<Kit> m_kit;
    std::optional<RunArchive> m_keptArchive; // MakePlanner's reading of the loaded kit's archive
    std::vector<WideString> m_selectedIds;
    std::vector<WideString> m_selectedNames;
    NarrowString m_zipTool = "zip";
    NarrowString m_unzipTool = "unzip";
    NarrowString m_tempRoot;
    std::string m_recoveryNote;
    EngineKind m_engine = kDefaultEngine;
    NarrowString m_language = NarrowString(kDefaultLanguage);
    DirectEngineSettings m_direct;
};

} // namespace vorlane
