#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorlane {

// How a front end follows a removal run. The run calls it on the thread that
// runs it; a front end that shows the run elsewhere passes the calls on.
class StageObserver {
public:
    virtual ~StageObserver() = default;
    // A stage begins; statusText is what the front end shows for it.
    virtual void AdvanceStage(const std::string& statusText) = 0;
    // Asked before every stage (and by an engine inside a long stage where it
    // can stop safely): true stops the run, which puts the kit back as it was.
    virtual bool CancelRequested() { return false; }
    // Within a long stage: how far it has come, in bytes of its work (done
    // of total), so a bar can move through it. Called often; keep it cheap.
    virtual void ReportBytes(std::uint64_t done, std::uint64_t total)
    {
        static_cast<void>(done);
        static_cast<void>(total);
    }
};

// Asked before each stage of a run: false when the observer asks to stop
// there, else the stage begins.
inline bool EnterStage(StageObserver& observer, std::string_view statusText)
{
    if (observer.CancelRequested())
        return false;
    observer.AdvanceStage(std::string(statusText));
    return true;
}

// For a run that nobody follows and nobody stops.
class SilentObserver : public StageObserver {
public:
    void AdvanceStage(const std::string& statusText) override { static_cast<void>(statusText); }
};

} // namespace vorlane
