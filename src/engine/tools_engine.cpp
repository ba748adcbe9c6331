#include "engine/tools_engine.h"

#include "engine/engine_texts.h"
#include "engine/tool_lookup.h"
#include "manifest/kit.h"
#include "plan/archive_selection.h"
#include "plan/prefix_deletion.h"
#include "sys/command_runner.h"
#include "sys/directory_ops.h"
#include "sys/file_ops.h"
#include "sys/shell_script.h"
#include "sys/sys_texts.h"
#include "sys/temp_area.h"
#include "sys/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vorlane {
namespace {

// The scripts hold fixed text only; every path reaches them as an argument.
const std::vector<WideString> kExpandScript = {uR"("$1" -qq "$2" -d "$3")"};
// "*" rather than "*.*": zip's "*.*" would leave out every name without a dot.
// -y keeps links as links instead of packing what they point at. zip packs
// standard input for a file named "-" at the top, so that file is given as
// standard input too.
const std::vector<WideString> kPackScript = {
    uR"(cd "$1" || exit 1)",
    uR"(if [ -f ./- ] && [ ! -L ./- ]; then exec "$2" -R -q -y "$3" '*' < ./-; fi)",
    uR"(exec "$2" -R -q -y "$3" '*' < /dev/null)",
};

constexpr int kZipNothingToDo = 12;
constexpr std::size_t kFailedNamesShown = 5;

std::string ToolFailure(std::string_view tool, const CommandResult& result)
{
    std::string text;
    if (!result.started)
        text = std::string(kShellNotStarted);
    else if (tool == "zip" && result.exitStatus == kZipNothingToDo)
        text = std::string(kZipNothingToPack);
    else
        text = std::string(tool) + std::string(kEndedWithExitStatus) + std::to_string(result.exitStatus);
    std::string output = result.errorOutput;
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
        output.pop_back();
    output.erase(0, output.find_first_not_of('\n'));
    if (!output.empty())
        text += ":\n" + output;
    return text;
}

class ToolsRewrite : public ArchiveRewrite {
public:
    ToolsRewrite(ArchiveTask task, ToolsEngineSettings settings, NarrowString area, UniqueFd areaLock)
        : m_task(std::move(task))
        , m_settings(std::move(settings))
        , m_area(std::move(area))
        , m_workDir(m_area + NarrowString(kWorkFolderName) + "/")
        , m_areaLock(std::move(areaLock))
    {
    }

    std::vector<RunStage> RewriteStages() override
    {
        return {
            {kExpandingStatus, [this] { return Expand(); }},
            {kRenamingStatus, [] { return Status::Ok(); }, KitStep::BackUpArchive},
            {kDeletingStatus, [this] { return DeleteFeatureFiles(); }},
            {kCreatingStatus, [this] { return Pack(); }, KitStep::PlaceArchive},
        };
    }

    std::vector<RunStage> ClosingStages() override
    {
        return {{kCleaningStatus, [this] { return CleanUp(); }}};
    }

    Status RemoveLeftovers() override
    {
        if (m_areaRemoved)
            return Status::Ok();
        return CleanUp();
    }

    ArchiveFigures Figures() const override { return {m_removedEntries, m_removedBytes, {}}; }

private:
    Status RunScript(const NarrowString& name, const std::vector<WideString>& lines,
                     std::vector<NarrowString> arguments, std::string_view tool)
    {
        const NarrowString script = m_area + name;
        if (Status written = WriteShellScript(script, lines); !written)
            return written;
        arguments.insert(arguments.begin(), {m_settings.shell, script});
        const CommandResult result = RunCommand(arguments);
        if (!result.Succeeded())
            return Status::Failure(ToolFailure(tool, result));
        return Status::Ok();
    }

    Status Expand()
    {
        if (!CreateDirectoryPath(m_workDir))
            return Status::Failure(std::string(kCannotCreateWorkFolder) + m_workDir + ": " + ErrnoText(errno));
        // Both tools are looked for now, so that a missing zip stops the run
        // before anything has changed.
        const Result<NarrowString> unzip = LocateTool(m_settings.unzipTool);
        if (!unzip)
            return Status::Failure(std::string(kUnzipCannotRun) + unzip.message());
        const Result<NarrowString> zip = LocateTool(m_settings.zipTool);
        if (!zip)
            return Status::Failure(std::string(kZipCannotRun) + zip.message());
        m_zip = *zip;
        if (Status expanded = RunScript("expand.sh", kExpandScript, {*unzip, m_task.archivePath, m_workDir}, "unzip");
            !expanded)
            return expanded;
        // What unzip wrote is what the directory lists: the files deletion
        // will take are the ones the directory selects.
        const Result<ArchiveSelection> selected = SelectArchiveEntries(m_task.archivePath, m_task.deletePrefixes);
        if (!selected)
            return selected.status();
        m_removedEntries = selected->entries.size();
        m_removedBytes = selected->bytes;
        return Status::Ok();
    }

    Status DeleteFeatureFiles()
    {
        const FileDeletion deletion = DeleteMatchingPrefixes(m_workDir, m_task.deletePrefixes);
        if (deletion.ok)
            return Status::Ok();
        std::string text = std::to_string(deletion.failed.size()) + std::string(kFilesNotDeleted);
        for (std::size_t i = 0; i < deletion.failed.size() && i < kFailedNamesShown; ++i)
            text += std::string(kListedNameIndent) + deletion.failed[i];
        return Status::Failure(text);
    }

    Status Pack()
    {
        struct stat dash {};
        if (::lstat((m_workDir + "-").c_str(), &dash) == 0 && S_ISLNK(dash.st_mode))
            return Status::Failure(std::string(kDashLinkRefused));
        // zip packs into the private area; the run's new file in the kit
        // folder takes a copy once the archive is whole.
        const NarrowString packed = m_area + NarrowString(kArchiveName);
        if (Status done = RunScript("pack.sh", kPackScript, {m_workDir, m_zip, packed}, "zip"); !done)
            return done;
        UniqueFd archive(::open(packed.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (!archive.valid())
            return Status::Failure(std::string(kZipMadeNoArchive) + ErrnoText(errno));
        if (Status copied = CopyContent(archive.get(), m_task.newArchive); !copied)
            return Status::Failure(std::string(kCannotCopyNewArchive) + m_task.kitFolder + ": " + copied.message());
        return Status::Ok();
    }

    // What cannot go now (once more, for an error that passes) stays locked
    // until this run ends, and the next run's sweep removes it.
    Status CleanUp()
    {
        if (!RemoveDirectoryTree(m_area, DotFolders::Include) && !RemoveDirectoryTree(m_area, DotFolders::Include))
            return Status::Failure(std::string(kCannotRemove) + " " + m_area);
        m_areaRemoved = true;
        return Status::Ok();
    }

    const ArchiveTask m_task;
    const ToolsEngineSettings m_settings;
    const NarrowString m_area;    // with a trailing separator
    const NarrowString m_workDir; // inside m_area, with a trailing separator
    // Held until the area is gone: until then a sweep of another run leaves it alone.
    UniqueFd m_areaLock;
    NarrowString m_zip;
    bool m_areaRemoved = false;
    std::uint64_t m_removedEntries = 0;
    std::uint64_t m_removedBytes = 0;
};

} // namespace

Result<std::unique_ptr<ArchiveRewrite>> ToolsEngine::Begin(ArchiveTask task, StageObserver&)
{
    if (m_settings.tempRoot.empty())
        return Status::Failure(std::string(kNoTempDirMessage));
    NarrowString root = m_settings.tempRoot;
    AddTrailingSeparator(root);
    // Areas of runs that were killed before they could remove them.
    RemoveAbandonedPrivateDirectories(root, kAreaPrefix);
    Result<LockedDirectory> area = MakeLockedPrivateDirectory(root, kAreaPrefix);
    if (!area)
        return Status::Failure(std::string(kNoTempDirMessage) + "\n" + area.message());
    return std::unique_ptr<ArchiveRewrite>(
        std::make_unique<ToolsRewrite>(std::move(task), m_settings, AbsolutePath(area->path), std::move(area->lock)));
}

} // namespace vorlane
