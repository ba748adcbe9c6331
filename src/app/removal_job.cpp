/*
 * Hands a TrimJob to a new thread and brings its progress and result back as signals. Start stores
 * the job and the guard before the thread runs; the observer emits the stage signals from the
 * worker, whose last act is to queue OnWorkerDone. That joins the thread, keeps the result and
 * emits Finished. A non-null m_thread is what marks a run in progress.
 */
#include "app/removal_job.h"

#include "sys/interrupt_guard.h"

#include <QThread>

namespace vorlane::app {
namespace {

constexpr unsigned long kStagePauseMs = 100;

// Runs on the worker: reports each stage to the job's thread and makes the
// window's pause there, not on the window's thread.
class WorkerStageObserver : public StageObserver {
public:
    WorkerStageObserver(RemovalJob& job, const InterruptGuard& guard) : m_job(job), m_guard(guard) {}

    void AdvanceStage(const std::string& statusText) override
    {
        emit m_job.StageStarted();
        QThread::msleep(kStagePauseMs);
        emit m_job.StatusChanged(QString::fromStdString(statusText));
    }

    bool CancelRequested() override { return m_guard.Interrupted(); }

private:
    RemovalJob& m_job;
    const InterruptGuard& m_guard;
};

} // namespace

RemovalJob::RemovalJob(QObject* parent) : QObject(parent) {}

RemovalJob::~RemovalJob()
{
    // An OnWorkerDone still queued is dropped with the object, so a run that ends here emits no
    // Finished.
    if (m_thread != nullptr) {
        m_thread->wait();
    }
}

void RemovalJob::Start(TrimJob job)
{
    if (m_thread != nullptr) {
        return;
    }
    m_job.emplace(std::move(job));
    m_interrupted = false;
    m_guard = std::make_unique<InterruptGuard>();
    m_thread.reset(QThread::create([this] {
        QThread::msleep(kStagePauseMs);
        WorkerStageObserver observer(*this, *m_guard);
        auto result = std::make_shared<TrimJobResult>(std::move(*m_job).Run(observer));
        // Queued behind the stage signals, on the job's own thread.
        QMetaObject::invokeMethod(
            this, [this, result] { OnWorkerDone(result); }, Qt::QueuedConnection);
    }));
    m_thread->start();
}

void RemovalJob::OnWorkerDone(std::shared_ptr<TrimJobResult> result)
{
    // The worker may still be leaving its function at this point, so it is joined before the job
    // and the guard it uses are destroyed.
    m_thread->wait();
    m_thread.reset();
    m_job.reset();
    m_interrupted = m_guard->Interrupted();
    m_guard.reset();
    m_result = std::move(*result);
    emit Finished(m_result.status == JobStatus::Completed, QString::fromStdString(m_result.outcome.message()));
}

} // namespace vorlane::app
