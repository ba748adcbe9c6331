#pragma once

#include "operation/trim_job.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QThread;

namespace vorlane {
class InterruptGuard;
}

namespace vorlane::app {

// Runs one removal job on a worker thread, so the window keeps painting while
// the archive is rewritten. The job owns everything it works on; the window
// only hears from it. Its signals arrive on the thread that owns this object,
// in the order the run produced them: every stage is one StageStarted (step
// the bar, repaint), the window's 100 ms pause on the worker, then
// StatusChanged with the stage's text; Finished comes last.
//
// While a run is in progress, SIGINT, SIGTERM and SIGHUP do not end the
// program: the run stops before its next stage and puts the kit back (or the
// archive tool that got the signal fails, with the same effect), or it has
// completed; Interrupted then tells the window to end the program.
class RemovalJob : public QObject {
    Q_OBJECT
public:
    explicit RemovalJob(QObject* parent = nullptr);
    // Waits for a run in progress: a run is never abandoned halfway.
    ~RemovalJob() override;

    // Starts the run: the pause that completes the caller's first progress
    // step, then the job.
    void Start(TrimJob job);
    bool IsRunning() const { return m_thread != nullptr; }

    // What the last run did; meaningful from Finished on.
    TrimJobResult& Result() { return m_result; }
    // True when one of the signals came during the last run.
    bool Interrupted() const { return m_interrupted; }

signals:
    void StageStarted();
    void StatusChanged(const QString& text);
    void Finished(bool ok, const QString& message);

private:
    void OnWorkerDone(std::shared_ptr<TrimJobResult> result);

    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<InterruptGuard> m_guard;
    // Reached only by the worker while it runs.
    std::optional<TrimJob> m_job;
    TrimJobResult m_result;
    bool m_interrupted = false;
};

} // namespace vorlane::app
