/*
 * Runs RestoreKit on a thread of its own and reports the end through OnWorkerDone on the runner's
 * thread. The InterruptGuard is made before the thread starts and kept until after the join, so it
 * spans the whole restore.
 */
#include "app/restore_job_runner.h"

#include "sys/interrupt_guard.h"

#include <QThread>

namespace vorlane::app {

RestoreJobRunner::RestoreJobRunner(QObject* parent) : QObject(parent) {}

RestoreJobRunner::~RestoreJobRunner()
{
    if (m_thread != nullptr) {
        m_thread->wait();
    }
}

void RestoreJobRunner::Start(NarrowString kitFolder, RestorePlan confirmed)
{
    // A Start during a restore is ignored, and no Finished answers it.
    if (m_thread != nullptr) {
        return;
    }
    m_endSignal = 0;
    m_guard = std::make_unique<InterruptGuard>();
    m_thread.reset(QThread::create([this, kitFolder = std::move(kitFolder), confirmed = std::move(confirmed)] {
        SilentObserver observer;
        const RestoreResult result = RestoreKit(kitFolder, confirmed, observer);
        const bool ok = result.status == JobStatus::Completed;
        const QString message = QString::fromStdString(ok ? result.warning : result.outcome.message());
        QMetaObject::invokeMethod(
            this, [this, ok, message] { OnWorkerDone(ok, message); }, Qt::QueuedConnection);
    }));
    m_thread->start();
}

void RestoreJobRunner::OnWorkerDone(bool ok, const QString& message)
{
    m_thread->wait();
    m_thread.reset();
    // The signal is read after the join, when the restore is over, and before the guard that holds
    // it goes.
    m_endSignal = m_guard->Signal();
    m_guard.reset();
    emit Finished(ok, message);
}

} // namespace vorlane::app
