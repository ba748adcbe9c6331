#pragma once

#include "engine/stage_observer.h"
#include "operation/kit_check.h"
#include "operation/kit_clean.h"
#include "operation/restore_job.h"
#include "operation/trim_job.h"
#include "sys/status.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <variant>

class QThread;

namespace vorlane {
class InterruptGuard;
}

namespace vorlane::app {

// What one run of the window ended with: a trim, a restore, a check or a clean.
using RunOutcome = std::variant<TrimJobResult, RestoreResult, Result<KitCheck>, CleanResult>;

// Whether a run makes the window's pause of 100 ms at each stage, so that
// every stage text can be read as the bar steps (a trim does).
enum class StagePause { None, Each };

// Runs one piece of kit work on a worker thread, so the window keeps painting
// meanwhile: a trim, a restore or a check, all in the same shape. The work
// owns everything it touches; the runner's owner only hears from it. The
// signals arrive on the thread that owns the runner, in the order the run made
// them: each stage is StageStarted, then StatusChanged with its text;
// BytesDone while a long stage goes on; Finished comes last, once, with the
// whole outcome.
//
// While a run is in progress SIGINT, SIGTERM and SIGHUP do not end the
// program: they act as Cancel, the run stops where it safely can and puts the
// kit back (or it has completed), and EndSignal then names the signal so the
// program can end.
class JobRunner : public QObject {
    Q_OBJECT
public:
    using Work = std::function<RunOutcome(StageObserver& observer)>;

    explicit JobRunner(QObject* parent = nullptr);
    // Waits for a run in progress: a run is never abandoned halfway.
    ~JobRunner() override;
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    // Starts work unless a run is in progress (then false). With pauses, the
    // first pause comes before the work, completing the caller's first step.
    [[nodiscard]] bool Start(Work work, StagePause pause);
    bool IsRunning() const { return m_thread != nullptr; }
    // Asks the run to stop where it safely can and put the kit back.
    void Cancel() { m_cancel = true; }
    bool CancelAsked() const { return m_cancel; }

    // The signal that came during the last run, or 0.
    int EndSignal() const { return m_endSignal; }

signals:
    void StageStarted();
    void StatusChanged(const QString& text);
    // Within the current stage: done of total bytes (sent when the share changes).
    void BytesDone(std::uint64_t done, std::uint64_t total);
    void Finished(const vorlane::app::RunOutcome& outcome);

private:
    void OnWorkerDone(const std::shared_ptr<RunOutcome>& outcome);

    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<InterruptGuard> m_guard;
    std::atomic<bool> m_cancel{false};
    int m_endSignal = 0;
};

} // namespace vorlane::app
