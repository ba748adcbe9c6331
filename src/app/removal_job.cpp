#include "app/removal_job.h"

#include "trim/trim_session.h"

#include <QThread>

namespace vorlane::app {
namespace {

constexpr unsigned long kStagePauseMs = 100;

// Runs on the worker: reports each stage to the job's thread and pauses there,
// not on the window's thread.
class WorkerStageObserver : public StageObserver {
public:
    explicit WorkerStageObserver(RemovalJob& job) : m_job(job) {}

    void AdvanceStage(const std::string& statusText) override
    {
        emit m_job.StageStarted();
        QThread::msleep(kStagePauseMs);
        emit m_job.StatusChanged(QString::fromStdString(statusText));
    }

private:
    RemovalJob& m_job;
};

} // namespace

RemovalJob::RemovalJob(TrimSession& session, QObject* parent) : QObject(parent), m_session(session) {}

RemovalJob::~RemovalJob()
{
    if (m_thread != nullptr) {
        m_thread->wait();
    }
}

void RemovalJob::Start()
{
    if (m_thread != nullptr) {
        return;
    }
    m_thread.reset(QThread::create([this] {
        QThread::msleep(kStagePauseMs);
        WorkerStageObserver observer(*this);
        const Status status = m_session.DetermineFeaturesToDelete(observer);
        const bool ok = status.ok();
        const QString message = QString::fromStdString(status.message());
        // Queued behind the stage signals, on the job's own thread.
        QMetaObject::invokeMethod(this, [this, ok, message] { OnWorkerDone(ok, message); }, Qt::QueuedConnection);
    }));
    m_thread->start();
}

void RemovalJob::OnWorkerDone(bool ok, const QString& message)
{
    m_thread->wait();
    m_thread.reset();
    emit Finished(ok, message);
}

} // namespace vorlane::app
