/*
 * Runs a loop on a second thread that takes a request from a slot for one, plans it outside the
 * lock and posts the answer to the worker's own thread. m_mutex guards the slot and the stop flag,
 * and m_wake tells the loop that one of them changed.
 */
#include "app/plan_worker.h"

#include <QThread>

namespace vorlane::app {

PlanWorker::PlanWorker(std::shared_ptr<const KitPlanner> planner, QObject* parent)
    : QObject(parent), m_planner(std::move(planner))
{
    m_thread.reset(QThread::create([this] { Work(); }));
    m_thread->start();
}

PlanWorker::~PlanWorker()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread->wait();
}

void PlanWorker::Request(std::uint64_t generation, std::vector<WideString> ids)
{
    {
        const std::lock_guard lock(m_mutex);
        m_waiting = PlanRequest{generation, std::move(ids)};
    }
    m_wake.notify_one();
}

void PlanWorker::Work()
{
    for (;;) {
        PlanRequest request;
        {
            std::unique_lock lock(m_mutex);
            // The condition is tested before sleeping, so a request made while a plan was being
            // worked out is found even though its notify met no waiter.
            m_wake.wait(lock, [this] { return m_stop || m_waiting.has_value(); });
            // Stop is tested first, so a request still waiting at destruction is dropped.
            if (m_stop) {
                return;
            }
            request = std::move(*m_waiting);
            m_waiting.reset();
        }
        auto plan = std::make_shared<SelectionPlan>(m_planner->Plan(request.ids));
        // Dropped by Qt when the worker is gone before it is delivered.
        QMetaObject::invokeMethod(
            this, [this, generation = request.generation, plan] { emit Planned(generation, *plan); },
            Qt::QueuedConnection);
    }
}

} // namespace vorlane::app
