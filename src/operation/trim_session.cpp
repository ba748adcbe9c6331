#include "operation/trim_session.h"

#include "engine/engine_factory.h"
#include "engine/engine_texts.h"
#include "sys/file_ops.h"
#include "sys/temp_area.h"

namespace vorlane {

ToolDiscovery TrimSession::DiscoverTools(const NarrowString& currentDir)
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
    KitLoad load = LoadManifest(location, std::move(trace));
    if (!load.kit)
        return Status::Failure(load.message);
    m_kit = std::move(load.kit);
    m_vecSelectedIds.clear();
    m_vecSelectedNames.clear();
    return Status::Ok();
}

Status TrimSession::SelectFeatures(const std::vector<WideString>& ids)
{
    if (!m_kit)
        return Status::Failure(std::string(kNoKitLoaded));
    std::vector<WideString> names;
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
    m_vecSelectedIds = ids;
    m_vecSelectedNames = std::move(names);
    return Status::Ok();
}

ToolsEngineSettings TrimSession::ToolsSettings() const
{
    ToolsEngineSettings tools;
    tools.zipTool = m_strZipTool;
    tools.unzipTool = m_strUnzipTool;
    // The scripts run with the shell of the system folder.
    tools.shell = "/bin/sh";
    tools.tempRoot = m_strTempRootOverride.empty() ? TempRoot() : m_strTempRootOverride;
    return tools;
}

Result<TrimJobInput> TrimSession::MakeJobInput() const
{
    if (!m_kit)
        return Status::Failure(std::string(kNoKitLoaded));
    TrimJobInput input;
    input.kitFolder = AbsolutePath(m_kit->Location());
    input.selectedIds = m_vecSelectedIds;
    input.selectedNames = m_vecSelectedNames;
    input.allFeatures = m_kit->AllFeatures();
    input.manifest = CopyXmlDocument(m_kit->Document());
    input.fingerprint = m_kit->Fingerprint();
    if (!input.manifest)
        return Status::Failure("the manifest cannot be copied in memory");
    return input;
}

Result<TrimJob> TrimSession::MakeJob() const
{
    Result<TrimJobInput> input = MakeJobInput();
    if (!input)
        return input.status();
    Result<std::unique_ptr<ArchiveEngine>> engine = MakeEngine(m_engine, ToolsSettings());
    if (!engine)
        return engine.status();
    return TrimJob(std::move(input).value(), std::move(engine).value());
}

void TrimSession::Adopt(TrimJobResult& result)
{
    if (m_kit && result.status == JobStatus::Completed)
        m_kit->Document() = std::move(result.editedManifest);
}

} // namespace vorlane
