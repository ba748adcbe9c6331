#pragma once

#include "engine/engine_kind.h"
#include "engine/stage_observer.h"
#include "engine/tool_lookup.h"
#include "engine/tools_engine.h"
#include "l10n/properties_reader.h"
#include "manifest/kit.h"
#include "operation/trim_job.h"
#include "sys/status.h"
#include "sys/strings.h"

#include <memory>
#include <string>
#include <vector>

namespace vorlane {

// What a front end has chosen: the loaded kit, the selection, the tools and
// the engine. It makes removal jobs, which take copies of what they need and
// share nothing with it, so a job can run on another thread while the
// session stays with the front end.
class TrimSession {
public:
    // Looks for zip and unzip in currentDir, then on PATH (DiscoverArchiveTools).
    ToolDiscovery DiscoverTools(const NarrowString& currentDir);

    // Replaces the loaded kit. On failure the kit loaded before (if any)
    // stays, and the status carries the message to show.
    Status LoadKit(const NarrowString& location, PropertiesTrace trace = {});
    Kit* CurrentKit() { return m_kit.get(); }

    // Chooses the installfeatures to remove (ids of the listed ones, in list
    // order) with their display names. An id that the list does not offer is
    // refused: the selection stays as it was and the status names the id.
    Status SelectFeatures(const std::vector<WideString>& ids);

    // The folder in which a run makes its private area, in place of $TMPDIR
    // or /tmp; a folder that cannot be used stops the run before it starts.
    void SetTempRoot(NarrowString folder) { m_strTempRootOverride = std::move(folder); }
    void SetEngine(EngineKind kind) { m_engine = kind; }
    EngineKind Engine() const { return m_engine; }

    // A job that removes the selection from the loaded kit with the chosen
    // engine; fails when no kit is loaded or the engine cannot be made.
    Result<TrimJob> MakeJob() const;
    // Its parts: copies of what the job works on, and the tools engine's settings.
    Result<TrimJobInput> MakeJobInput() const;
    ToolsEngineSettings ToolsSettings() const;
    // Takes in what a complete run left: the kit's document becomes the
    // edited manifest. Other results change nothing.
    void Adopt(TrimJobResult& result);

    const std::vector<WideString>& SelectedIds() const { return m_vecSelectedIds; }
    const std::vector<WideString>& SelectedNames() const { return m_vecSelectedNames; }
    const NarrowString& ZipTool() const { return m_strZipTool; }
    const NarrowString& UnzipTool() const { return m_strUnzipTool; }

private:
    std::unique_ptr<Kit> m_kit;
    std::vector<WideString> m_vecSelectedIds;
    std::vector<WideString> m_vecSelectedNames;
    NarrowString m_strCurrentDir;
    NarrowString m_strZipTool = "zip";
    NarrowString m_strUnzipTool = "unzip";
    NarrowString m_strTempRootOverride;
    EngineKind m_engine = kDefaultEngine;
};

} // namespace vorlane
