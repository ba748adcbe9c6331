/*
 * Takes a removal from loading a kit to the finished run, keeping the state between calls in the
 * session's members. LoadKit comes first, then SelectFeatures, then DetermineFeaturesToDelete,
 * which plans the prefixes and goes straight on to PerformTrim; without a kit these last three
 * return a failure. PerformTrim makes a locked private area, gathers the session's state into one
 * TrimRequest and hands it to RunTrim. Tools that DiscoverTools found replace the plain names zip
 * and unzip that the session starts with.
 */
#include "trim/trim_session.h"

#include "sys/file_ops.h"
#include "sys/temp_area.h"
#include "trim/planning.h"
#include "trim/trim_run.h"

namespace vorlane {

ToolDiscovery TrimSession::DiscoverTools(const WideString& currentDir)
{
    ToolDiscovery found = DiscoverArchiveTools(currentDir);
    m_strCurrentDir = currentDir;
    AddTrailingSeparator(m_strCurrentDir);
    m_strZipTool = found.zipTool;
    m_strUnzipTool = found.unzipTool;
    return found;
}

Status TrimSession::LoadKit(const NarrowString& location, PropertiesTrace trace)
{
    // The old kit and its selection go before the load is tried, so a failed load cannot leave ids
    // chosen from another kit.
    m_kit.reset();
    m_vecSelectedIds.clear();
    m_vecSelectedNames.clear();
    KitLoad load = LoadManifest(location, std::move(trace));
    if (!load.kit)
        return Status::Failure(load.message);
    m_kit = std::move(load.kit);
    return Status::Ok();
}

Status TrimSession::SelectFeatures(const std::vector<WideString>& ids)
{
    if (!m_kit)
        return Status::Failure("No kit is loaded.");
    std::vector<WideString> names;
    // Refused ids are gathered rather than stopping at the first, so one message names them all;
    // the newline after the last is cut off below.
    std::string refused;
    for (const WideString& id : ids) {
        auto shown = m_kit->ShownFeatures().find(id);
        if (shown == m_kit->ShownFeatures().end()) {
            refused += "\"" + WideToNarrow(id) + "\" is not one of the optional installfeatures of this kit.\n";
            continue;
        }
        names.push_back(shown->second.GetDisplayName(m_kit->Texts()));
    }
    if (!refused.empty()) {
        refused.pop_back();
        return Status::Failure(refused);
    }
    // The members change only here, after the whole list has passed, which keeps the earlier
    // selection intact on a refusal.
    m_vecSelectedIds = ids;
    m_vecSelectedNames = std::move(names);
    return Status::Ok();
}

Status TrimSession::DetermineFeaturesToDelete(StageObserver& observer)
{
    if (!m_kit)
        return Status::Failure("No kit is loaded.");
    observer.AdvanceStage(std::string(kDeterminingStatus));
    const RequirementSplit split = SplitRequirements(m_kit->AllFeatures(), m_vecSelectedIds);
    // A plan belongs to one run: prefixes of an earlier kit must not reach this one.
    m_vecDeletePrefixes.clear();
    CollectDeletePrefixes(split.chosen, split.remaining, m_vecDeletePrefixes);
    return PerformTrim(observer);
}

Status TrimSession::PerformTrim(StageObserver& observer)
{
    if (!m_kit)
        return Status::Failure("No kit is loaded.");
    // The scripts run with the shell; the system folder is where it lives.
    m_strSystemDir = u"/bin/";

    const WideString root = m_strTempRootOverride.empty() ? TempRoot() : m_strTempRootOverride;
    if (root.empty())
        return Status::Failure(std::string(kNoTempDirMessage));
    m_strTempDir = root;
    AddTrailingSeparator(m_strTempDir);
    // Areas of runs that were killed before they could remove them.
    RemoveAbandonedPrivateDirectories(m_strTempDir, kAreaPrefix);
    WideString area;
    // Held until the run has removed the area: until then a sweep of another
    // run leaves it alone.
    UniqueFd areaLock;
    if (const Status made = MakeLockedPrivateDirectory(m_strTempDir, kAreaPrefix, area, areaLock); !made)
        return Status::Failure(std::string(kNoTempDirMessage) + "\n" + made.message());
    m_strWorkDir = area + NarrowToWide(kWorkFolderName);
    AddTrailingSeparator(m_strWorkDir);

    TrimRequest request;
    request.archivePath = AbsolutePath(WideToNarrow(m_kit->ZipPath()));
    request.manifestPath = AbsolutePath(WideToNarrow(m_kit->ManifestPath()));
    // Points into the session's own kit, so m_kit must stay in place until RunTrim returns; its
    // document is replaced only after that.
    request.document = &m_kit->Document();
    request.selectedIds = m_vecSelectedIds;
    request.deletePrefixes = m_vecDeletePrefixes;
    request.zipTool = m_strZipTool;
    request.unzipTool = m_strUnzipTool;
    request.shell = WideToNarrow(m_strSystemDir) + "sh";
    request.privateArea = AbsolutePath(WideToNarrow(area));
    request.workDir = AbsolutePath(WideToNarrow(m_strWorkDir));

    // On success the loaded document becomes the edited one, so a further run starts from what was
    // saved; on failure it stays as loaded.
    TrimOutcome outcome = RunTrim(request, observer);
    if (outcome.status)
        m_kit->Document() = std::move(outcome.editedManifest);
    return outcome.status;
}

} // namespace vorlane
