#pragma once

#include "l10n/properties_reader.h"
#include "manifest/kit.h"
#include "sys/status.h"
#include "sys/strings.h"
#include "trim/tool_lookup.h"

#include <memory>
#include <string>
#include <vector>

namespace vorlane {

// How a front end shows a removal run: each stage is one progress step, a
// repaint, a 100 ms pause and then the stage's status text.
class StageObserver {
public:
    virtual ~StageObserver() = default;
    virtual void AdvanceStage(const std::string& statusText) = 0;
};

// The state of one program run: the loaded kit, the selection, the plan and
// the tools. A front end owns one and drives it.
class TrimSession {
public:
    // Looks for zip and unzip in currentDir, then on PATH (DiscoverArchiveTools).
    ToolDiscovery DiscoverTools(const WideString& currentDir);

    // Replaces the loaded kit. On failure no kit is loaded and the status
    // carries the message to show.
    Status LoadKit(const NarrowString& location, PropertiesTrace trace = {});
    Kit* CurrentKit() { return m_kit.get(); }

    // Chooses the installfeatures to remove (ids of the listed ones, in list
    // order) with their display names. An id that the list does not offer is
    // refused: the selection stays as it was and the status names the id.
    Status SelectFeatures(const std::vector<WideString>& ids);

    // The folder in which a run makes its private area, in place of $TMPDIR
    // or /tmp; a folder that cannot be used stops the run before it starts.
    void SetTempRoot(WideString folder) { m_strTempRootOverride = std::move(folder); }

    // Plans the removal (one stage) and carries it out (PerformTrim); fails
    // with the failed stage's message.
    Status DetermineFeaturesToDelete(StageObserver& observer);
    // The removal run on the kit with the planned prefixes: eight stages when
    // it succeeds. On failure the kit is as it was before.
    Status PerformTrim(StageObserver& observer);

    const std::vector<WideString>& SelectedIds() const { return m_vecSelectedIds; }
    const std::vector<WideString>& SelectedNames() const { return m_vecSelectedNames; }
    const std::vector<WideString>& DeletePrefixes() const { return m_vecDeletePrefixes; }
    const WideString& ZipTool() const { return m_strZipTool; }
    const WideString& UnzipTool() const { return m_strUnzipTool; }
    const WideString& WorkDir() const { return m_strWorkDir; }
    const WideString& TempDir() const { return m_strTempDir; }
    const WideString& SystemDir() const { return m_strSystemDir; }

private:
    std::unique_ptr<Kit> m_kit;
    std::vector<WideString> m_vecSelectedIds;
    std::vector<WideString> m_vecSelectedNames;
    std::vector<WideString> m_vecDeletePrefixes;
    WideString m_strWorkDir;
    WideString m_strSystemDir;
    WideString m_strTempDir;
    WideString m_strCurrentDir;
    WideString m_strZipTool = u"zip";
    WideString m_strUnzipTool = u"unzip";
    WideString m_strTempRootOverride;
};

} // namespace vorlane
