#pragma once

#include "sys/status.h"
#include "sys/step_result.h"
#include "sys/strings.h"
#include "sys/unique_fd.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane {

// A kit operation (a trim, a restore) writes this journal into the kit
// folder before its first change there, so that the next command can finish
// or undo a run that died halfway. It names every name of the kit that the
// run changes and what each held before, the steps it takes, and its commit
// point: one name that the run creates (a trim's run record) or removes (a
// restore's) in one rename. Each step is recorded done before the next
// begins. Before the commit point a dead run is undone, by what each name
// holds (so a step that happened but was not yet recorded is undone too);
// after it, only what it left to remove is removed.
inline constexpr std::string_view kJournalName = ".vorlane-journal";
// The folders that hold a restore's replaced files until its end.
inline constexpr std::string_view kSetAsidePrefix = ".vorlane-restore-";

// What one name of the kit held when the run began.
struct JournalName {
    NarrowString name; // relative to the kit folder
    bool present = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    // Set for a name that a copy may stand in for (a manifest backed up by a
    // copy): then size and content count, not which file it is.
    std::string sha256;
    bool operator==(const JournalName&) const = default;
};

struct JournalPlan {
    std::string operation;     // "trim" or "restore", for the messages
    NarrowString commitName;   // relative to the kit folder
    bool commitCreates = true; // the commit point creates commitName (else removes it)
    std::vector<JournalName> names;
    std::vector<std::string> steps;     // in their order
    std::vector<std::string> stepsDone; // as read back
    // The run began to undo itself: the next command undoes what is left,
    // even past the commit point.
    bool undoing = false;
    bool operator==(const JournalPlan&) const = default;
};

// The name as it is now: a regular file's identity (and its content's
// SHA-256 when byContent), or absent. A failure when it cannot be looked at.
Result<JournalName> NameNow(const NarrowString& kitFolder, const NarrowString& name, bool byContent = false);

std::string JournalText(const JournalPlan& plan);
Result<JournalPlan> ParseJournal(std::string_view text);
// The journal of the kit; no value when there is none.
Result<std::optional<JournalPlan>> ReadJournal(const NarrowString& kitFolder);
bool JournalThere(const NarrowString& kitFolder);

// The journal of a running operation.
class KitJournal {
public:
    // Writes and syncs the journal; fails with nothing written when the kit
    // holds one already (a dead run not yet recovered).
    static Result<KitJournal> Begin(const NarrowString& kitFolder, JournalPlan plan);

    // Records that a step is done, before the next begins.
    Status Done(std::string_view step);
    // Records, durably, that the run undoes itself from now on, so that a
    // run that stops while undoing is undone by the next command wherever
    // it stopped, past its commit point too.
    Status BeginUndo();
    // Removes the journal once the run is committed or undone.
    StepResult Remove();

    const JournalPlan& Plan() const { return m_plan; }

private:
    KitJournal(NarrowString kitFolder, JournalPlan plan, UniqueFd fd)
        : m_kitFolder(std::move(kitFolder)), m_plan(std::move(plan)), m_fd(std::move(fd))
    {
    }

    NarrowString m_kitFolder;
    JournalPlan m_plan;
    UniqueFd m_fd; // open for appending
};

} // namespace vorlane
