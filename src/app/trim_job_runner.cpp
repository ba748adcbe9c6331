/*
 * Runs a TrimJob on a new thread and turns its callbacks into signals. The observer lives on the
 * worker: it announces stages, thins out byte reports and answers whether to stop, from the Cancel
 * flag or the guard. When the job returns, the worker queues OnWorkerDone, which joins the thread,
 * takes the signal number from the guard and emits Finished with the result.
 */
#include "app/trim_job_runner.h"

#include "sys/interrupt_guard.h"

#include <QThread>

namespace vorlane::app {
namespace {

constexpr unsigned long kStagePauseMs = 100;
// BytesDone is sent when the share done changes by a thousandth.
constexpr std::uint64_t kByteSteps = 1000;

// Runs on the worker: reports each stage to the runner's thread and makes the
// window's pause there, not on the window's thread.
class WorkerStageObserver : public StageObserver {
public:
    WorkerStageObserver(TrimJobRunner& runner, const InterruptGuard& guard, const std::atomic<bool>& cancel)
        : m_runner(runner), m_guard(guard), m_cancel(cancel)
    {
    }

    void AdvanceStage(const std::string& statusText) override
    {
        // Steps run from 0 to 1000, so 1001 equals none of them and the first byte report of a
        // stage is sent even at step 0.
        m_lastStep = kByteSteps + 1;
        emit m_runner.StageStarted();
        QThread::msleep(kStagePauseMs);
        emit m_runner.StatusChanged(QString::fromStdString(statusText));
    }

    bool CancelRequested() override { return m_cancel || m_guard.Interrupted(); }

    void ReportBytes(std::uint64_t done, std::uint64_t total) override
    {
        if (total == 0) {
            return;
        }
        // The cap keeps the step at 1000 or below. With a total of 5000, 4 bytes done give step 0
        // and 5 give step 1, so a report that stays within a step sends nothing.
        const std::uint64_t step = std::min(done, total) * kByteSteps / total;
        if (step != m_lastStep) {
            m_lastStep = step;
            emit m_runner.BytesDone(done, total);
        }
    }

private:
    TrimJobRunner& m_runner;
    const InterruptGuard& m_guard;
    const std::atomic<bool>& m_cancel;
    std::uint64_t m_lastStep = kByteSteps + 1;
};

} // namespace

TrimJobRunner::TrimJobRunner(QObject* parent) : QObject(parent) {}

TrimJobRunner::~TrimJobRunner()
{
    if (m_thread != nullptr) {
        m_thread->wait();
    }
}

void TrimJobRunner::Start(TrimJob job)
{
    if (m_thread != nullptr) {
        return;
    }
    m_job.emplace(std::move(job));
    // Cleared before the worker starts, so a Cancel made during an earlier run or between runs
    // does not stop this one.
    m_cancel = false;
    m_endSignal = 0;
    m_guard = std::make_unique<InterruptGuard>();
    m_thread.reset(QThread::create([this] {
        QThread::msleep(kStagePauseMs);
        WorkerStageObserver observer(*this, *m_guard, m_cancel);
        auto result = std::make_shared<TrimJobResult>(std::move(*m_job).Run(observer));
        // Queued behind the stage signals, on the runner's own thread.
        QMetaObject::invokeMethod(
            this, [this, result] { OnWorkerDone(result); }, Qt::QueuedConnection);
    }));
    m_thread->start();
}

void TrimJobRunner::OnWorkerDone(const std::shared_ptr<TrimJobResult>& result)
{
    m_thread->wait();
    m_thread.reset();
    m_job.reset();
    m_endSignal = m_guard->Signal();
    m_guard.reset();
    emit Finished(*result);
}

} // namespace vorlane::app
