#pragma once

#include "operation/restore_job.h"
#include "sys/strings.h"

#include <QObject>
#include <QString>

#include <memory>

class QThread;

namespace vorlane::app {

// One restore of a kit on a worker thread, as a removal run has: the content
// checks read the whole archive, and the window keeps painting meanwhile.
// Finished arrives on the thread that owns the worker.
class RestoreWorker : public QObject {
    Q_OBJECT
public:
    explicit RestoreWorker(QObject* parent = nullptr);
    // Waits for a restore in progress: it is never abandoned halfway.
    ~RestoreWorker() override;

    // Restores the kit when it is still as the confirmed plan describes.
    void Start(NarrowString kitFolder, RestorePlan confirmed);
    bool IsRunning() const { return m_thread != nullptr; }

signals:
    // ok: restored; message: the failure, or what could not be cleaned up.
    void Finished(bool ok, const QString& message);

private:
    void OnWorkerDone(bool ok, const QString& message);

    std::unique_ptr<QThread> m_thread;
};

} // namespace vorlane::app
