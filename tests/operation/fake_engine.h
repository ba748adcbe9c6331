#pragma once

#include "engine/archive_engine.h"

#include <memory>
#include <string>

namespace vorlane::test {

inline constexpr std::string_view kInjectedFailure = "injected failure";

// A real engine whose stage named failAt fails: before its work, or after
// its work was done (so that putting back has to undo it). Every other stage,
// the putting back and the figures are the real engine's.
class FailingEngine : public ArchiveEngine {
public:
    enum class When { BeforeWork, AfterWork };

    FailingEngine(std::unique_ptr<ArchiveEngine> inner, std::string failAt, When when)
        : m_inner(std::move(inner)), m_failAt(std::move(failAt)), m_when(when)
    {
    }
    EngineKind Kind() const override { return m_inner->Kind(); }
    Result<std::unique_ptr<ArchiveRewrite>> Begin(ArchiveTask task, StageObserver& observer) override;

private:
    std::unique_ptr<ArchiveEngine> m_inner;
    std::string m_failAt;
    When m_when;
};

} // namespace vorlane::test
