#include "operation/trim_session.h"

#include "engine/engine_factory.h"
#include "engine/engine_texts.h"
#include "operation/kit_recovery.h"
#include "operation/operation_texts.h"
#include "operation/trim_into_folder.h"
#include "sys/file_ops.h"
#include "sys/temp_area.h"
#include "zip/zip_reader.h"

namespace vorlane {

ToolDiscovery TrimSession::DiscoverTools()
{
    ToolDiscovery found = DiscoverArchiveTools();
    m_zipTool = found.zipTool;
    m_unzipTool = found.unzipTool;
    return found;
}

Status TrimSession::LoadKit(const NarrowString& path, PropertiesTrace trace)
{
    m_recoveryNote.clear();
    const Result<NarrowString> location = KitLocationOfGivenPath(path);
    if (!location)
        return location.status();
    Result<KitRecovery> recovered = RecoverKit(*location);
    if (!recovered)
        return recovered.status();
    if (recovered->outcome == RecoveryOutcome::CannotRecover)
        return Status::Failure(recovered->text);
    Status loaded = LoadRecoveredKit(*location, std::move(trace));
    if (recovered->outcome == RecoveryOutcome::Recovered)
        m_recoveryNote = std::move(recovered->text);
    return loaded;
}

Status TrimSession::LoadRecoveredKit(const NarrowString& location, PropertiesTrace trace)
{
    m_recoveryNote.clear();
    Result<std::unique_ptr<Kit>> kit = LoadManifest(location, std::move(trace), m_language);
    if (!kit)
        return kit.status();
    m_kit = std::move(kit).value();
    m_keptArchive.reset();
    m_selectedIds.clear();
    m_selectedNames.clear();
    return Status::Ok();
}

PreparedTrim TrimSession::PrepareTrim(const std::vector<WideString>& ids, const NarrowString& outputFolder)
{
    if (!m_kit) {
        const Status none = Status::Failure(std::string(kNoKitLoaded));
        return PreparedTrim{FeatureChoice{{}, ids}, none, none};
    }
    FeatureChoice choice = ChooseFeatures(m_kit->ListedFeatures(), ids);
    if (!choice.unknown.empty()) {
        const Status refused = Status::Failure(UnknownIdsMessage(choice.unknown));
        return PreparedTrim{std::move(choice), refused, refused};
    }
    std::vector<WideString> chosenIds = IdsOf(choice.chosen);
    // The archive is read once: the plan is made from it, and the job starts
    // from it while it stays unchanged.
    Result<RunArchive> archive = OpenArchive();
    Result<TrimPlan> plan = archive ? PlanTrim(*m_kit, chosenIds, *archive) : Result<TrimPlan>(archive.status());
    Result<TrimJobInput> input = JobInput(std::move(chosenIds), NamesOf(choice.chosen));
    if (input && archive && archive->directory)
        input->plannedArchive = std::move(archive).value();
    if (input && !outputFolder.empty()) {
        input->outputFolder = OutputFolderPath(outputFolder);
        if (Status fits = CheckOutputFolder(m_kit->Location(), input->outputFolder); !fits)
            input = fits;
    }
    // A failed read of the archive for the plan stops the trim too.
    if (IsReadFailure(plan.status()))
        input = plan.status();
    Result<TrimJob> job = JobOf(std::move(input));
    return PreparedTrim{std::move(choice), std::move(plan), std::move(job)};
}

Result<KitPlanner> TrimSession::MakePlanner()
{
    if (!m_kit)
        return Status::Failure(std::string(kNoKitLoaded));
    m_keptArchive.reset();
    Result<RunArchive> archive = OpenRunArchive(m_kit->ZipPath());
    if (!archive)
        return archive.status();
    if (!archive->directory)
        return archive->unread;
    KitPlanner planner(m_kit->ZipPath(), m_kit->ManifestPath(), m_kit->AllFeatures(), ListingOf(*archive->directory));
    m_keptArchive = std::move(archive).value();
    return planner;
}

Result<RunArchive> TrimSession::OpenArchive() const
{
    if (m_keptArchive && IsStillTheFileRead(*m_keptArchive, m_kit->ZipPath()))
        if (std::optional<RunArchive> second = SecondHold(*m_keptArchive))
            return std::move(*second);
    return OpenRunArchive(m_kit->ZipPath());
}

Status TrimSession::SelectFeatures(const std::vector<WideString>& ids)
{
    if (!m_kit)
        return Status::Failure(std::string(kNoKitLoaded));
    FeatureChoice choice = ChooseFeatures(m_kit->ListedFeatures(), ids);
    if (!choice.unknown.empty())
        return Status::Failure(UnknownIdsMessage(choice.unknown));
    m_selectedIds = IdsOf(choice.chosen);
    m_selectedNames = NamesOf(choice.chosen);
    return Status::Ok();
}

ToolsEngineSettings TrimSession::ToolsSettings() const
{
    ToolsEngineSettings tools;
    tools.zipTool = m_zipTool;
    tools.unzipTool = m_unzipTool;
    // The scripts run with the shell of the system folder.
    tools.shell = "/bin/sh";
    tools.tempRoot = m_tempRoot.empty() ? TempRoot() : m_tempRoot;
    return tools;
}

Result<TrimJobInput> TrimSession::MakeJobInput() const { return JobInput(m_selectedIds, m_selectedNames); }

Result<TrimJobInput> TrimSession::JobInput(std::vector<WideString> ids, std::vector<WideString> names) const
{
    if (!m_kit)
        return Status::Failure(std::string(kNoKitLoaded));
    TrimJobInput input;
    input.kitFolder = m_kit->Location();
    input.selectedIds = std::move(ids);
    input.selectedNames = std::move(names);
    input.allFeatures = m_kit->AllFeatures();
    input.manifest = CopyXmlDocument(m_kit->Document());
    input.fingerprint = m_kit->Fingerprint();
    // A failed copy shows only as an empty document, so it is tested here, before a job could
    // start with no manifest to edit.
    if (!input.manifest)
        return Status::Failure(std::string(kManifestNotCopied));
    return input;
}

Result<TrimJob> TrimSession::MakeJob() const { return JobOf(MakeJobInput()); }

Result<TrimJob> TrimSession::JobOf(Result<TrimJobInput> input) const
{
    if (!input)
        return input.status();
    Result<std::unique_ptr<ArchiveEngine>> engine = MakeEngine(m_engine, ToolsSettings(), m_direct);
    if (!engine)
        return engine.status();
    return TrimJob(std::move(input).value(), std::move(engine).value());
}

void TrimSession::Adopt(TrimJobResult& result)
{
    // After a run into a new folder the edited manifest belongs to that folder's kit, so it must
    // not replace this one. The document is moved out of the result, which no longer holds it
    // afterwards.
    if (m_kit && result.status == JobStatus::Completed && result.outputFolder.empty())
        m_kit->Document() = std::move(result.editedManifest);
}

} // namespace vorlane
