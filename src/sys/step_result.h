#pragma once

#include "sys/status.h"

#include <utility>

namespace vorlane {

// What a step that changes a folder did. "Done, not durable" is apart from
// "not done": the change is there (a rename took place) though the folder's
// sync failed, so whoever undoes the run has to undo it too.
enum class StepOutcome {
    NotDone,    // nothing changed
    NotDurable, // changed, but a crash may still lose the change
    Done,       // changed and durable
};

class [[nodiscard]] StepResult {
public:
    static StepResult Done() { return StepResult(StepOutcome::Done, Status::Ok(), 0); }
    // errorCode: the system's error number that stopped it (EEXIST: the name is taken), or 0.
    static StepResult NotDone(Status why, int errorCode = 0)
    {
        return StepResult(StepOutcome::NotDone, std::move(why), errorCode);
    }
    static StepResult NotDurable(Status why) { return StepResult(StepOutcome::NotDurable, std::move(why), 0); }

    StepOutcome Outcome() const { return m_outcome; }
    // The change is there (durable or not).
    bool Happened() const { return m_outcome != StepOutcome::NotDone; }
    bool ok() const { return m_outcome == StepOutcome::Done; }
    explicit operator bool() const { return ok(); }
    int errorCode() const { return m_errorCode; }
    // Ok only when done and durable; else the reason.
    const Status& status() const { return m_status; }
    const std::string& message() const { return m_status.message(); }

private:
    StepResult(StepOutcome outcome, Status status, int errorCode)
        : m_outcome(outcome), m_status(std::move(status)), m_errorCode(errorCode)
    {
    }

    StepOutcome m_outcome;
    Status m_status;
    int m_errorCode;
};

} // namespace vorlane
