#pragma once

#include "operation/selection_plan.h"
#include "sys/strings.h"

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QThread;

namespace vorlane::app {

// Plans the selections of one kit on a thread of its own, so the window never
// waits for a plan. Only the newest request is worked out: one made while a
// plan is being made replaces any that waits. Planned arrives on the thread
// that owns the worker, with the generation of the request it answers.
class PlanWorker : public QObject {
    Q_OBJECT
public:
    PlanWorker(std::shared_ptr<const KitPlanner> planner, QObject* parent = nullptr);
    // Lets a plan in progress end; none arrives after this.
    ~PlanWorker() override;
    PlanWorker(const PlanWorker&) = delete;
    PlanWorker& operator=(const PlanWorker&) = delete;

    void Request(std::uint64_t generation, std::vector<WideString> ids);

signals:
    void Planned(std::uint64_t generation, const vorlane::SelectionPlan& plan);

private:
    struct PlanRequest {
        std::uint64_t generation = 0;
        std::vector<WideString> ids;
    };
    void Work();

    std::shared_ptr<const KitPlanner> m_planner;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<PlanRequest> m_waiting;
    bool m_stop = false;
    std::unique_ptr<QThread> m_thread;
};

} // namespace vorlane::app
