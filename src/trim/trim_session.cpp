#include "trim/trim_session.h"

#include "trim/planning.h"

namespace vorlane {

ToolDiscovery TrimSession::DiscoverTools(const WideString& currentDir)
{
    m_strCurrentDir = currentDir;
    AddTrailingSeparator(m_strCurrentDir);
    ToolDiscovery found;
    found.zipFound = FileExists(m_strCurrentDir + u"zip");
    found.unzipFound = FileExists(m_strCurrentDir + u"unzip");
    m_strZipTool = found.zipFound ? m_strCurrentDir + u"zip" : WideString(u"zip");
    m_strUnzipTool = found.unzipFound ? m_strCurrentDir + u"unzip" : WideString(u"unzip");
    if (found.zipFound && found.unzipFound)
        return found;
    const NarrowString current = WideToNarrow(m_strCurrentDir);
    if (!found.zipFound)
        found.message += "Zip utility not found in Current Directory:   " + current + "\n";
    if (!found.unzipFound)
        found.message += "unZip utility not found in Current Directory: " + current + "\n";
    found.message += "\nThis program will not function correctly without the ZIP and UNZIP utilities;\n"
                     "if these utilities are not in the current PATH,\nplease EXIT this program now.";
    return found;
}

Status TrimSession::LoadKit(const NarrowString& location, PropertiesTrace trace)
{
    m_kit.reset();
    KitLoad load = LoadManifest(location, std::move(trace));
    if (!load.kit)
        return Status::Failure(load.message);
    m_kit = std::move(load.kit);
    return Status::Ok();
}

void TrimSession::SelectFeatures(const std::vector<WideString>& ids)
{
    m_vecSelectedIds = ids;
    m_vecSelectedNames.clear();
}

Status TrimSession::DetermineFeaturesToDelete(StageObserver& observer)
{
    if (!m_kit)
        return Status::Failure("No kit is loaded.");
    observer.AdvanceStage("Determining features to deleted.");
    const std::vector<WideString> prefixes = PlanDeletePrefixes(m_kit->AllFeatures(), m_vecSelectedIds);
    for (const WideString& prefix : prefixes)
        if (!IsContainedInAny(prefix, m_vecDeletePrefixes))
            m_vecDeletePrefixes.push_back(prefix);
    return PerformTrim(observer);
}

Status TrimSession::PerformTrim(StageObserver& /*observer*/)
{
    return Status::Failure("The removal run is not available yet.");
}

} // namespace vorlane
