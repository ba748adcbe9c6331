#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QThread;

namespace vorlane {
class TrimSession;
}

namespace vorlane::app {

// One removal run on a worker thread, so the window keeps painting while the
// archive tools work. Its signals arrive on the thread that owns the job, in
// the order the run produced them: every stage of the run is one
// StageStarted (step the bar, repaint), the 100 ms pause on the worker, then
// StatusChanged with the stage's text; Finished comes last.
class RemovalJob : public QObject {
    Q_OBJECT
public:
    explicit RemovalJob(TrimSession& session, QObject* parent = nullptr);
    // Waits for a run in progress: a run is never abandoned halfway.
    ~RemovalJob() override;

    // Starts the run: the pause that completes the caller's first progress
    // step, then planning and trimming. The session must not be touched
    // until Finished.
    void Start();
    bool IsRunning() const { return m_thread != nullptr; }

signals:
    void StageStarted();
    void StatusChanged(const QString& text);
    void Finished(bool ok, const QString& message);

private:
    void OnWorkerDone(bool ok, const QString& message);

    TrimSession& m_session;
    std::unique_ptr<QThread> m_thread;
};

} // namespace vorlane::app
