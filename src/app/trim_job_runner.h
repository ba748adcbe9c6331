#pragma once

#include "operation/trim_job.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class QThread;

namespace vorlane {
class InterruptGuard;
}

namespace vorlane::app {

// Runs one trim job on a worker thread, so the window keeps painting while
// the archive is rewritten. The job owns everything it works on; the window
// only hears from it. Its signals arrive on the thread that owns this object,
// in the order the run produced them: every stage is one StageStarted, the
// window's 100 ms pause on the worker, then StatusChanged with the stage's
// text; BytesDone while a long stage goes on; Finished comes last, once,
// with the job's whole result.
//
// While a run is in progress, SIGINT, SIGTERM and SIGHUP do not end the
// program: they act as Cancel, the run stops and puts the kit back (or it has
// completed), and EndSignal then names the signal so the program can end.
class TrimJobRunner : public QObject {
    Q_OBJECT
public:
    explicit TrimJobRunner(QObject* parent = nullptr);
    // Waits for a run in progress: a run is never abandoned halfway.
    ~TrimJobRunner() override;

    // Starts the run: the pause that completes the caller's first progress
    // step, then the job.
    void Start(TrimJob job);
    bool IsRunning() const { return m_thread != nullptr; }
    // Asks the run to stop where it safely can and put the kit back.
    void Cancel() { m_cancel = true; }

    // The signal that came during the last run, or 0.
    int EndSignal() const { return m_endSignal; }

signals:
    void StageStarted();
    void StatusChanged(const QString& text);
    // Within the current stage: done of total bytes (sent when the share changes).
    void BytesDone(std::uint64_t done, std::uint64_t total);
    void Finished(const vorlane::TrimJobResult& result);

private:
    void OnWorkerDone(const std::shared_ptr<TrimJobResult>& result);

    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<InterruptGuard> m_guard;
    // Reached only by the worker while it runs.
    std::optional<TrimJob> m_job;
    std::atomic<bool> m_cancel{false};
    int m_endSignal = 0;
};

} // namespace vorlane::app
