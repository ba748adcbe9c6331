/*
 * Stores the plan and progress of a kit operation as lines of tab-separated fields, and reads them
 * back after a crash. KitJournal::Begin puts the whole header in place under the journal's name in
 * one commit; Done then appends a line for a finished step, BeginUndo one for the change of
 * direction, and Remove ends the journal. JournalText and ParseJournal are two sides of one format
 * and must change together. The header is protected by the atomic commit, while appended lines may
 * be cut short, which the parser allows for.
 */
#include "operation/kit_journal.h"

#include "engine/engine_texts.h"
#include "operation/operation_texts.h"
#include "sys/atomic_file.h"
#include "sys/file_identity.h"
#include "sys/file_ops.h"
#include "sys/rename_ops.h"
#include "sys/sha256.h"
#include "sys/sys_texts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace vorlane {
namespace {

// ParseJournal demands this exact line, so changing it makes journals already on disk unreadable.
constexpr std::string_view kFirstLine = "vorlane journal 1";
constexpr std::string_view kHeaderEnd = "begun";
constexpr std::string_view kUndoLine = "undo";

// Takes decimal digits only, with no sign or space, and fails on overflow. For "12x" parsing stops
// before the end of the text, so it fails, although value may already be set to 12.
bool ParseNumber(std::string_view text, std::uint64_t& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Names and steps are the program's own texts; a tab or a line break in one
// would make the journal ambiguous.
bool Storable(std::string_view text) { return text.find_first_of("\t\n\r") == std::string_view::npos; }

Status Damaged(std::string_view why) { return Status::Failure(std::string(kJournalDamaged) + std::string(why)); }

} // namespace

Result<JournalName> NameNow(const NarrowString& kitFolder, const NarrowString& name, bool byContent)
{
    JournalName now;
    now.name = name;
    const NarrowString path = kitFolder + name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        // Absence is a valid answer, returned with present still false. Other errors are failures,
        // because taking them for absence would record a wrong starting state.
        if (errno == ENOENT)
            return now;
        return Status::Failure(std::string(kCannotLookAt) + path + ": " + ErrnoText(errno));
    }
    // lstat does not follow links, so a symbolic link is refused here as well as a folder.
    if (!S_ISREG(info.st_mode))
        return Status::Failure(path + std::string(kIsNotRegularFile));
    now.present = true;
    now.device = static_cast<std::uint64_t>(info.st_dev);
    now.inode = static_cast<std::uint64_t>(info.st_ino);
    now.size = static_cast<std::uint64_t>(info.st_size);
    if (byContent) {
        Result<std::string> bytes = ReadRegularFile(path);
        if (!bytes)
            return Status::Failure(std::string(kCannotRead) + " " + path + ": " + bytes.message());
        Result<std::string> hash = Sha256Of(*bytes);
        if (!hash)
            return hash.status();
        // Replaces the size from lstat, so that size and hash describe the same bytes even if the
        // file changed in between.
        now.size = bytes->size();
        now.sha256 = std::move(hash).value();
    }
    return now;
}

// Writes the header, the line that ends it, the done steps and last the undo mark. The texts are
// not checked for tabs or line breaks here; Begin does that first.
std::string JournalText(const JournalPlan& plan)
{
    std::string text = std::string(kFirstLine) + "\n";
    text += "operation\t" + plan.operation + "\n";
    text += std::string("commit\t") + (plan.commitCreates ? "creates" : "removes") + "\t" + plan.commitName + "\n";
    for (const JournalName& name : plan.names) {
        text += "name\t" + name.name;
        // The dash stands for no hash and keeps the line at seven fields, as in name, deploy/x,
        // file, 5, 42, 100, - for device 5, inode 42 and 100 bytes.
        if (name.present)
            text += "\tfile\t" + std::to_string(name.device) + "\t" + std::to_string(name.inode) + "\t" +
                    std::to_string(name.size) + "\t" + (name.sha256.empty() ? "-" : name.sha256);
        else
            text += "\tabsent";
        text += "\n";
    }
    for (const std::string& step : plan.steps)
        text += "step\t" + step + "\n";
    text += std::string(kHeaderEnd) + "\n";
    for (const std::string& step : plan.stepsDone)
        text += "done\t" + step + "\n";
    if (plan.undoing)
        text += std::string(kUndoLine) + "\n";
    return text;
}

// Strict about complete lines: an unknown key, a wrong number of fields or a line in the wrong
// part makes the journal damaged. Recovery acts on what is read here, so nothing is guessed or
// skipped.
Result<JournalPlan> ParseJournal(std::string_view text)
{
    if (!text.starts_with(std::string(kFirstLine) + "\n"))
        return Damaged(kJournalBadStart);
    text.remove_prefix(kFirstLine.size() + 1);
    JournalPlan plan;
    bool headerDone = false;
    bool commitSeen = false;
    while (!text.empty()) {
        const auto newline = text.find('\n');
        // A last line cut short is a step record that a crash interrupted:
        // that step is not known as done.
        if (newline == std::string_view::npos)
            break;
        const std::vector<std::string_view> fields = TabFields(text.substr(0, newline));
        text.remove_prefix(newline + 1);
        const std::string_view key = fields.front();
        // Tested before the done records, because it is the one other line allowed after the
        // header. Done records may still follow it.
        if (headerDone && key == kUndoLine && fields.size() == 1) {
            plan.undoing = true;
        } else if (headerDone) {
            if (key != "done" || fields.size() != 2)
                return Damaged(kJournalStepGarbled);
            plan.stepsDone.emplace_back(fields[1]);
        } else if (key == kHeaderEnd && fields.size() == 1) {
            headerDone = true;
        } else if (key == "operation" && fields.size() == 2) {
            plan.operation = fields[1];
        } else if (key == "commit" && fields.size() == 3 && (fields[1] == "creates" || fields[1] == "removes")) {
            plan.commitCreates = fields[1] == "creates";
            plan.commitName = fields[2];
            commitSeen = true;
        } else if (key == "step" && fields.size() == 2) {
            plan.steps.emplace_back(fields[1]);
        } else if (key == "name" && fields.size() == 3 && fields[2] == "absent") {
            plan.names.push_back({NarrowString(fields[1]), false, 0, 0, 0, {}});
        } else if (key == "name" && fields.size() == 7 && fields[2] == "file") {
            // Starts as present with zero numbers, which the three parses below fill in.
            JournalName name{NarrowString(fields[1]), true, 0, 0, 0, {}};
            if (!ParseNumber(fields[3], name.device) || !ParseNumber(fields[4], name.inode) ||
                !ParseNumber(fields[5], name.size))
                return Damaged(kJournalIdentityGarbled);
            if (fields[6] != "-")
                name.sha256 = fields[6];
            plan.names.push_back(std::move(name));
        } else {
            return Damaged(kJournalStrayLine);
        }
    }
    // An operation line or steps may be missing, as they serve messages, but without the header's
    // end, a commit point and at least one name there is nothing to recover by.
    if (!headerDone || !commitSeen || plan.names.empty())
        return Damaged(kJournalCutShort);
    // Names are appended to the kit folder, so an absolute one or one with ".." could lead out of
    // it. The test looks for two dots anywhere, so it refuses "a..b" as well as "../x".
    for (const JournalName& name : plan.names)
        if (name.name.empty() || name.name.front() == '/' || name.name.find("..") != NarrowString::npos)
            return Damaged(kJournalOutsideKit);
    return plan;
}

bool JournalThere(const NarrowString& kitFolder) { return SomethingAt(kitFolder + NarrowString(kJournalName)); }

// Keeps three cases apart: no journal is a success without a value, a readable one is a success
// with its plan, and an unreadable or damaged one is a failure that names the path.
Result<std::optional<JournalPlan>> ReadJournal(const NarrowString& kitFolder)
{
    const NarrowString path = kitFolder + NarrowString(kJournalName);
    if (!SomethingAt(path))
        return std::optional<JournalPlan>();
    Result<std::string> text = ReadRegularFile(path);
    if (!text)
        return Status::Failure(std::string(kCannotRead) + " " + path + ": " + text.message());
    Result<JournalPlan> plan = ParseJournal(*text);
    if (!plan)
        return Status::Failure(path + ": " + plan.message());
    return std::optional<JournalPlan>(std::move(plan).value());
}

Result<KitJournal> KitJournal::Begin(const NarrowString& kitFolder, JournalPlan plan)
{
    // A new journal starts with no step done, whatever the caller's plan holds.
    plan.stepsDone.clear();
    for (const std::string& step : plan.steps)
        if (!Storable(step))
            return Status::Failure(std::string(kStepCannotBeJournalled) + step);
    for (const JournalName& name : plan.names)
        if (!Storable(name.name))
            return Status::Failure(std::string(kNameCannotBeJournalled) + name.name);
    const NarrowString path = kitFolder + NarrowString(kJournalName);
    Result<AtomicFile> file = AtomicFile::Create(kitFolder, 0600);
    if (!file)
        return Status::Failure(std::string(kCannotWriteJournal) + path + ": " + file.message());
    if (Status written = file->Write(JournalText(plan)); !written)
        return Status::Failure(std::string(kCannotWriteJournal) + path + ": " + written.message());
    // Opened for the step records before the name is taken: the journal is
    // whole at its name from the first moment on.
    UniqueFd appender(::open(("/proc/self/fd/" + std::to_string(file->fd())).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    // The reopened descriptor has its own append mode. The duplicate shares its position with the
    // original and lacks that mode, so the seek below is what puts step records after the header.
    if (!appender.valid())
        appender = UniqueFd(::dup(file->fd()));
    if (!appender.valid() || ::lseek(appender.get(), 0, SEEK_END) < 0)
        return Status::Failure(std::string(kCannotWriteJournal) + path + ": " + ErrnoText(errno));
    // Must not replace: a journal already at this name belongs to a run not yet recovered, and
    // overwriting it would lose what is needed to undo that run.
    const StepResult committed = file->Commit(path, CommitMode::NoReplace);
    if (!committed.Happened())
        return Status::Failure(std::string(kCannotWriteJournal) + path + ": " + committed.message());
    KitJournal journal(kitFolder, std::move(plan), std::move(appender));
    if (!committed) {
        // There but not durable: a failure, after which the caller undoes
        // the run (nothing else is done yet) and removes the journal.
        static_cast<void>(journal.Remove());
        return Status::Failure(std::string(kCannotWriteJournal) + path + ": " + committed.message());
    }
    return journal;
}

// Not synced: recovery judges a dead run by what each name holds, never by
// these records, which tell how far it came.
Status KitJournal::Done(std::string_view step)
{
    // The newline comes last and marks the record as complete; ParseJournal ignores a final line
    // without it.
    const std::string line = "done\t" + std::string(step) + "\n";
    if (!WriteAll(m_fd.get(), line))
        return Status::Failure(std::string(kCannotRecordStep) + m_kitFolder + NarrowString(kJournalName) + ": " +
                               ErrnoText(errno));
    // Added once the write has succeeded, so the plan in memory does not run ahead of the file.
    m_plan.stepsDone.emplace_back(step);
    return Status::Ok();
}

Status KitJournal::BeginUndo()
{
    const std::string line = std::string(kUndoLine) + "\n";
    // A removal that failed closed it.
    if (!m_fd.valid())
        m_fd = UniqueFd(
            ::open((m_kitFolder + NarrowString(kJournalName)).c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
    // Synced, unlike the step records, because no file's state shows that an undo has begun.
    // Losing this line after the commit point would make the next command finish the run instead
    // of undoing it.
    if (!m_fd.valid() || !WriteAll(m_fd.get(), line) || ::fdatasync(m_fd.get()) != 0)
        return Status::Failure(std::string(kCannotRecordStep) + m_kitFolder + NarrowString(kJournalName) + ": " +
                               ErrnoText(errno));
    m_plan.undoing = true;
    return Status::Ok();
}

StepResult KitJournal::Remove()
{
    // Closed first, so after this call Done can no longer write, while BeginUndo opens the journal
    // again by name if the removal failed.
    m_fd.Reset();
    return RemoveName(m_kitFolder + NarrowString(kJournalName));
}

} // namespace vorlane
