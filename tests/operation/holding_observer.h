/*
 * Lets a test act while a run stands still: the run's thread blocks in AdvanceStage, and the
 * test's thread calls WaitUntilHeld and later Release.
 */
#pragma once

#include "engine/stage_observer.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace vorlane::test {

// Holds the run at the start of one stage until released.
class HoldingObserver : public StageObserver {
public:
    explicit HoldingObserver(std::string holdAt) : m_holdAt(std::move(holdAt)) {}

    void AdvanceStage(const std::string& statusText) override
    {
        texts.push_back(statusText);
        if (statusText != m_holdAt)
            return;
        std::unique_lock lock(m_mutex);
        m_held = true;
        m_changed.notify_all();
        // m_released stays true once set, so a Release that came first, or a second stage with the
        // same text, does not block.
        m_changed.wait(lock, [this] { return m_released; });
    }
    void WaitUntilHeld()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_held; });
    }
    void Release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

    // Written without the mutex: read it from another thread while the run is held or after it has
    // ended.
    std::vector<std::string> texts;

private:
    std::string m_holdAt;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_released = false;
};

} // namespace vorlane::test
