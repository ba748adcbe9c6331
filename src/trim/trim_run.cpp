/*
 * Removes the selected features from a kit: the archive is unpacked, stripped of files and packed
 * anew, and the manifest loses the matching entries. TrimRun does this as a table of stages that
 * Run works through until one fails. The stages pass state on through members: Expand finds the
 * zip path that Pack uses, and the backup and folder names tell PutKitBack what to undo. A stage
 * that creates something in the kit therefore has to record it in a member. On failure Fail undoes
 * the changes and returns an empty document; on success the caller gets the edited manifest.
 */
#include "trim/trim_run.h"

#include "sys/command_runner.h"
#include "sys/directory_ops.h"
#include "sys/file_ops.h"
#include "sys/shell_script.h"
#include "sys/temp_area.h"
#include "trim/kit_files.h"
#include "trim/prefix_deletion.h"
#include "trim/tool_lookup.h"
#include "trim/trim_session.h"

#include <unistd.h>

#include <cerrno>
#include <optional>

namespace vorlane {
namespace {

// The scripts hold fixed text only; every path reaches them as an argument.
const std::vector<WideString> kExpandScript = {uR"("$1" -qq "$2" -d "$3")"};
// "*" rather than "*.*": zip's "*.*" would leave out every name without a dot.
// -y keeps links as links instead of packing what they point at.
const std::vector<WideString> kPackScript = {uR"(cd "$1" || exit 1)", uR"("$2" -R -q -y "$3" '*')"};

constexpr int kZipNothingToDo = 12;
constexpr std::size_t kFailedNamesShown = 5;

std::string ToolFailure(std::string_view tool, const CommandResult& result)
{
    std::string text;
    if (!result.started)
        text = "the shell could not be started";
    else if (tool == "zip" && result.exitStatus == kZipNothingToDo)
        text = "zip found nothing to pack (exit status 12)";
    else
        text = std::string(tool) + " ended with exit status " + std::to_string(result.exitStatus);
    std::string output = result.errorOutput;
    // Trimmed so that output of nothing but line ends adds no empty section to the message.
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
        output.pop_back();
    output.erase(0, output.find_first_not_of('\n'));
    if (!output.empty())
        text += ":\n" + output;
    return text;
}

// Serves one run: the members start empty and hold what has been done so far. The request is kept
// by reference and has to outlive the object.
class TrimRun {
public:
    TrimRun(const TrimRequest& request, StageObserver& observer) : m_request(request), m_observer(observer) {}

    TrimOutcome Run()
    {
        using Step = Status (TrimRun::*)();
        struct Stage {
            std::string_view status;
            Step step;
        };
        // The order matters: the archive is read before it is moved aside, its path is free before
        // the new one is renamed there, and the manifest is backed up before it is saved over.
        static constexpr Stage kStages[] = {
            {kExpandingStatus, &TrimRun::Expand},         {kRenamingStatus, &TrimRun::MoveArchiveAside},
            {kDeletingStatus, &TrimRun::DeleteFeatureFiles}, {kCreatingStatus, &TrimRun::Pack},
            {kCopyingStatus, &TrimRun::BackUpManifest},   {kModifyingStatus, &TrimRun::EditManifest},
            {kCleaningStatus, &TrimRun::CleanUp},
        };

        // Outside the table, yet Fail can serve here too: no backup name is set, so there is
        // nothing to undo in the kit.
        if (!CreateDirectoryPath(m_request.workDir))
            return Fail("Preparing the temporary area",
                        Status::Failure("cannot create the work folder " + m_request.workDir));
        for (const Stage& stage : kStages) {
            m_observer.AdvanceStage(std::string(stage.status));
            const Status done = (this->*stage.step)();
            if (!done)
                return Fail(stage.status, done);
        }
        m_observer.AdvanceStage(std::string(kCompleteStatus));
        return TrimOutcome{Status::Ok(), std::move(m_edited)};
    }

private:
    NarrowString KitFolder() const { return FolderOf(m_request.archivePath); }

    // Writes the lines to a file in the private area and runs it with the shell. The name is
    // joined without a separator, so privateArea has to end in a slash.
    Status RunScript(const NarrowString& name, const std::vector<WideString>& lines,
                     std::vector<NarrowString> arguments, std::string_view tool)
    {
        const NarrowString script = m_request.privateArea + name;
        if (!WriteShellScript(script, lines))
            return Status::Failure("cannot write the script " + script);
        // The shell gets the script first, so the caller's arguments become $1, $2 and $3 in their
        // order.
        arguments.insert(arguments.begin(), {m_request.shell, script});
        const CommandResult result = RunCommand(arguments);
        if (!result.Succeeded())
            return Status::Failure(ToolFailure(tool, result));
        return Status::Ok();
    }

    Status Expand()
    {
        // Both tools are looked for now, so that a missing zip stops the run
        // before anything has changed.
        const Result<NarrowString> unzip = LocateTool(m_request.unzipTool);
        if (!unzip)
            return Status::Failure("the unzip tool cannot be run: " + unzip.message());
        const Result<NarrowString> zip = LocateTool(m_request.zipTool);
        if (!zip)
            return Status::Failure("the zip tool cannot be run: " + zip.message());
        m_zip = *zip;
        return RunScript("expand.sh", kExpandScript, {*unzip, m_request.archivePath, m_request.workDir}, "unzip");
    }

    Status MoveArchiveAside()
    {
        // The name is stored before the rename, so a failed rename can leave a name with nothing
        // behind it; PutKitBack checks for that.
        m_archiveBackup = FreeBackupPath(KitFolder(), NarrowString(kArchiveName));
        return RenameDurably(m_request.archivePath, m_archiveBackup);
    }

    Status DeleteFeatureFiles()
    {
        const FileDeletion deletion = DeleteMatchingPrefixes(m_request.workDir, m_request.deletePrefixes);
        if (deletion.ok)
            return Status::Ok();
        std::string text = std::to_string(deletion.failed.size()) + " file(s) could not be deleted";
        // With 8 failures the text counts 8 and names the first 5.
        for (std::size_t i = 0; i < deletion.failed.size() && i < kFailedNamesShown; ++i)
            text += "\n     " + deletion.failed[i];
        return Status::Failure(text);
    }

    Status Pack()
    {
        // The new archive is made in a fresh folder of the kit folder and
        // renamed into place only when it is whole.
        const Status made = MakePrivateDirectory(KitFolder(), ".updateSite-new-", m_newArchiveFolder);
        if (!made)
            return made;
        const NarrowString newArchive = m_newArchiveFolder + NarrowString(kArchiveName);
        Status packed = RunScript("pack.sh", kPackScript, {m_request.workDir, m_zip, newArchive}, "zip");
        if (!packed)
            return packed;
        if (!SomethingAt(newArchive))
            return Status::Failure("zip reported success but made no archive");
        // The content reaches the disk before the final name does; otherwise a crash could leave a
        // new archive in place with missing data.
        if (Status synced = SyncFile(newArchive); !synced)
            return synced;
        if (Status moved = RenameDurably(newArchive, m_request.archivePath); !moved)
            return moved;
        // rmdir removes only an empty folder, so it also fails if zip left something else behind.
        if (::rmdir(m_newArchiveFolder.c_str()) != 0)
            return Status::Failure("cannot remove " + m_newArchiveFolder + ": " + ErrnoText(errno));
        // Tells PutKitBack that there is no folder left to remove.
        m_newArchiveFolder.clear();
        return SyncFolder(KitFolder());
    }

    Status BackUpManifest()
    {
        const NarrowString folder = FolderOf(m_request.manifestPath);
        // Cuts the folder off the path: "/k/deploy/install.xml" less "/k/deploy/" leaves
        // "install.xml", so FolderOf has to return the leading part with its slash.
        m_manifestBackup = FreeBackupPath(folder, m_request.manifestPath.substr(folder.size()));
        return CopyFileDurably(m_request.manifestPath, m_manifestBackup);
    }

    Status EditManifest()
    {
        // The loaded document stays as it is until the run has succeeded.
        xmlDoc* copy = m_request.document ? xmlCopyDoc(m_request.document->Get(), 1) : nullptr;
        if (copy == nullptr)
            return Status::Failure("the manifest cannot be copied in memory");
        m_edited = XmlDocument(copy);
        // An id listed twice needs two matching elements, or the second pass fails the run.
        for (const WideString& id : m_request.selectedIds) {
            // An id that is gone would leave the manifest naming files the archive no longer has.
            if (!RemoveFirstMatch(m_edited, u".//install/installfeature[@id = " + XPathStringLiteral(id) + u"]"))
                return Status::Failure("the manifest has no installfeature " + WideToNarrow(id) + " to remove");
        }
        Status saved = SaveXmlDocument(m_edited, m_request.manifestPath);
        // A failed save leaves the manifest as it was.
        m_manifestReplaced = saved.ok();
        return saved;
    }

    Status CleanUp()
    {
        // A failure here still fails the run, so Fail puts the old archive and manifest back
        // although both new ones were finished.
        if (!RemoveDirectoryTree(m_request.privateArea, DotFolders::Include))
            return Status::Failure("cannot remove " + m_request.privateArea);
        m_areaRemoved = true;
        return Status::Ok();
    }

    // Undoes what the run did to the kit; what could not be undone is
    // appended to problems.
    void PutKitBack(std::string& problems)
    {
        auto note = [&problems](const Status& status) {
            if (!status)
                problems += "\n     " + status.message();
        };
        // A name still set means that Pack stopped before the folder was gone.
        if (!m_newArchiveFolder.empty() &&
            !RemoveDirectoryTree(m_newArchiveFolder, DotFolders::Include))
            note(Status::Failure("cannot remove " + m_newArchiveFolder));
        // Renaming the original back also replaces a new archive already in place.
        if (!m_archiveBackup.empty() && SomethingAt(m_archiveBackup))
            note(RenameDurably(m_archiveBackup, m_request.archivePath));
        if (!m_manifestBackup.empty() && SomethingAt(m_manifestBackup)) {
            // Once the edited manifest is in place, the backup is renamed over it; before that the
            // original still stands and the backup, even a partial copy, is just deleted.
            if (m_manifestReplaced)
                note(RenameDurably(m_manifestBackup, m_request.manifestPath));
            else if (::unlink(m_manifestBackup.c_str()) != 0)
                note(Status::Failure("cannot remove " + m_manifestBackup + ": " + ErrnoText(errno)));
        }
    }

    TrimOutcome Fail(std::string_view stage, const Status& why)
    {
        std::string problems;
        // The undo comes first because its problems decide how the message ends.
        PutKitBack(problems);
        std::string message = "Failed at \"" + std::string(stage) + "\":\n" + why.message() + "\n\n";
        message += problems.empty() ? std::string("The kit was left as it was.")
                                    : "The kit could not be put back completely:" + problems;
        if (!m_areaRemoved && !RemoveDirectoryTree(m_request.privateArea, DotFolders::Include))
            message += "\nThe temporary area " + m_request.privateArea + " could not be removed.";
        return TrimOutcome{Status::Failure(message), XmlDocument()};
    }

    const TrimRequest& m_request;
    StageObserver& m_observer;
    NarrowString m_zip;
    NarrowString m_archiveBackup;
    NarrowString m_newArchiveFolder;
    NarrowString m_manifestBackup;
    bool m_manifestReplaced = false;
    bool m_areaRemoved = false;
    XmlDocument m_edited;
};

} // namespace

// Each call gets a fresh TrimRun, so no state carries over between runs.
TrimOutcome RunTrim(const TrimRequest& request, StageObserver& observer)
{
    return TrimRun(request, observer).Run();
}

} // namespace vorlane
