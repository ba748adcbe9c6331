/*
 * Runs RestoreKit on a thread of its own and passes just a flag and a message back to
 * OnWorkerDone, which emits Finished. m_thread doubles as the running flag: Start sets it and
 * OnWorkerDone clears it before the signal, so a handler finds the worker idle.
 */
#include "app/restore_worker.h"

#include <QThread>

namespace vorlane::app {

RestoreWorker::RestoreWorker(QObject* parent) : QObject(parent) {}

RestoreWorker::~RestoreWorker()
{
    if (m_thread != nullptr) {
        m_thread->wait();
    }
}

void RestoreWorker::Start(NarrowString kitFolder, RestorePlan confirmed)
{
    if (m_thread != nullptr) {
        return;
    }
    m_thread.reset(QThread::create([this, kitFolder = std::move(kitFolder), confirmed = std::move(confirmed)] {
        const RestoreResult result = RestoreKit(kitFolder, confirmed);
        const bool ok = result.status == RestoreStatus::Restored;
        const QString message = QString::fromStdString(ok ? result.warning : result.outcome.message());
        QMetaObject::invokeMethod(
            this, [this, ok, message] { OnWorkerDone(ok, message); }, Qt::QueuedConnection);
    }));
    m_thread->start();
}

void RestoreWorker::OnWorkerDone(bool ok, const QString& message)
{
    // The call was queued from inside the thread, which may not have ended yet, so it is joined
    // before its QThread is deleted.
    m_thread->wait();
    m_thread.reset();
    emit Finished(ok, message);
}

} // namespace vorlane::app
