/*
 * Start sets up the signal guard and a thread, the work reports through an observer on that
 * thread, and its outcome is queued back to the runner's thread, where OnWorkerDone cleans up and
 * emits Finished. The thread pointer doubles as the running flag, so it is set and reset on the
 * runner's thread alone. The cancel flag is atomic because both threads use it.
 */
#include "app/job_runner.h"

#include "sys/interrupt_guard.h"

#include <QThread>

#include <algorithm>

namespace vorlane::app {
namespace {

constexpr unsigned long kStagePauseMs = 100;
// BytesDone is sent when the share done changes by a thousandth.
constexpr std::uint64_t kByteSteps = 1000;

// Runs on the worker: reports each stage to the runner's thread and makes the
// window's pause there, not on the window's thread.
class WorkerObserver : public StageObserver {
public:
    WorkerObserver(JobRunner& runner, const InterruptGuard& guard, StagePause pause)
        : m_runner(runner), m_guard(guard), m_pause(pause)
    {
    }

    void AdvanceStage(const std::string& statusText) override
    {
        // Steps run from 0 to 1000, so 1001 matches none and the first report of each stage is
        // sent.
        m_lastStep = kByteSteps + 1;
        emit m_runner.StageStarted();
        if (m_pause == StagePause::Each) {
            QThread::msleep(kStagePauseMs);
        }
        emit m_runner.StatusChanged(QString::fromStdString(statusText));
    }

    bool CancelRequested() override { return m_runner.CancelAsked() || m_guard.Interrupted(); }

    void ReportBytes(std::uint64_t done, std::uint64_t total) override
    {
        if (total == 0) {
            return;
        }
        // With a total of 20000, 5000 and 5010 bytes both give step 250, so the second is not
        // sent.
        const std::uint64_t step = std::min(done, total) * kByteSteps / total;
        if (step != m_lastStep) {
            m_lastStep = step;
            emit m_runner.BytesDone(done, total);
        }
    }

private:
    JobRunner& m_runner;
    const InterruptGuard& m_guard;
    StagePause m_pause;
    std::uint64_t m_lastStep = kByteSteps + 1;
};

} // namespace

JobRunner::JobRunner(QObject* parent) : QObject(parent) {}

JobRunner::~JobRunner()
{
    if (m_thread != nullptr) {
        // This waits without asking for a cancel. The queued outcome is dropped with the runner,
        // so Finished is not emitted.
        m_thread->wait();
    }
}

bool JobRunner::Start(Work work, StagePause pause)
{
    if (m_thread != nullptr) {
        return false;
    }
    m_cancel = false;
    m_endSignal = 0;
    // Must exist before the thread starts, since the worker dereferences it.
    m_guard = std::make_unique<InterruptGuard>();
    m_thread.reset(QThread::create([this, work = std::move(work), pause] {
        if (pause == StagePause::Each) {
            QThread::msleep(kStagePauseMs);
        }
        WorkerObserver observer(*this, *m_guard, pause);
        auto outcome = std::make_shared<RunOutcome>(work(observer));
        // Queued behind the stage signals, on the runner's own thread.
        QMetaObject::invokeMethod(
            this, [this, outcome] { OnWorkerDone(outcome); }, Qt::QueuedConnection);
    }));
    m_thread->start();
    return true;
}

void JobRunner::OnWorkerDone(const std::shared_ptr<RunOutcome>& outcome)
{
    // The outcome is queued before the thread has ended, and a QThread must not be destroyed while
    // it runs.
    m_thread->wait();
    m_thread.reset();
    // The signal is read before the guard goes, and all is reset before Finished, so a slot can
    // start the next run.
    m_endSignal = m_guard->Signal();
    m_guard.reset();
    emit Finished(*outcome);
}

} // namespace vorlane::app
