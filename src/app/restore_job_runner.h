#pragma once

#include "operation/restore_job.h"
#include "sys/strings.h"

#include <QObject>
#include <QString>

#include <memory>

class QThread;

namespace vorlane {
class InterruptGuard;
}

namespace vorlane::app {

// One restore job on a worker thread, as a trim job has: the content checks
// read the whole archive, and the window keeps painting meanwhile. Finished
// arrives on the thread that owns the runner. A signal during the restore
// waits for its end (EndSignal names it), so the kit is never left halfway.
class RestoreJobRunner : public QObject {
    Q_OBJECT
public:
    explicit RestoreJobRunner(QObject* parent = nullptr);
    // Waits for a restore in progress: it is never abandoned halfway.
    ~RestoreJobRunner() override;

    // Restores the kit when it is still as the confirmed plan describes.
    void Start(NarrowString kitFolder, RestorePlan confirmed);
    bool IsRunning() const { return m_thread != nullptr; }
    // The signal that came during the last restore, or 0.
    int EndSignal() const { return m_endSignal; }

signals:
    // ok: restored; message: the failure, or what could not be cleaned up.
    void Finished(bool ok, const QString& message);

private:
    void OnWorkerDone(bool ok, const QString& message);

    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<InterruptGuard> m_guard;
    int m_endSignal = 0;
};

} // namespace vorlane::app
