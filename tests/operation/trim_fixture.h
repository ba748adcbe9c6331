#pragma once

#include "engine/stage_observer.h"
#include "support/kit_builder.h"
#include "support/tree_helpers.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vorlane::test {

// The entry names of an archive, sorted (libzip).
std::vector<std::string> ArchiveNames(const std::filesystem::path& archive);

// True when the archive entry is stored as a symbolic link to target.
bool ArchiveHoldsLink(const std::filesystem::path& archive, const std::string& name, const std::string& target);

// Records the status texts of a run.
class RecordingObserver : public StageObserver {
public:
    void AdvanceStage(const std::string& statusText) override { texts.push_back(statusText); }
    std::vector<std::string> texts;
};

// Keeps the steps it is told and asks to stop when asked for the time after
// the first stopAt (never, when stopAt is past the last step).
class CancellingObserver : public StageObserver {
public:
    explicit CancellingObserver(std::size_t stopAt) : m_stopAt(stopAt) {}
    void AdvanceStage(const std::string& statusText) override { steps.push_back(statusText); }
    bool CancelRequested() override { return m_asked++ == m_stopAt; }
    std::vector<std::string> steps;

private:
    std::size_t m_stopAt;
    std::size_t m_asked = 0;
};

} // namespace vorlane::test
