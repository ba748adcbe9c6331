/*
 * Makes a run fail at a stage picked by its status text, while a real engine does the rest.
 * FailingEngine::Begin hands the task to the inner engine and wraps the rewrite it gets back; the
 * wrapper passes calls through and swaps the work of matching stages in both stage lists.
 */
#include "fake_engine.h"

namespace vorlane::test {
namespace {

class FailingRewrite : public ArchiveRewrite {
public:
    FailingRewrite(std::unique_ptr<ArchiveRewrite> inner, std::string failAt, FailingEngine::When when)
        : m_inner(std::move(inner)), m_failAt(std::move(failAt)), m_when(when)
    {
    }

    std::vector<RunStage> RewriteStages() override { return Sabotaged(m_inner->RewriteStages()); }
    std::vector<RunStage> ClosingStages() override { return Sabotaged(m_inner->ClosingStages()); }
    Status RemoveLeftovers() override { return m_inner->RemoveLeftovers(); }
    ArchiveFigures Figures() const override { return m_inner->Figures(); }

private:
    std::vector<RunStage> Sabotaged(std::vector<RunStage> stages) const
    {
        for (RunStage& stage : stages) {
            if (stage.statusText != m_failAt)
                continue;
            // The capture takes over the old work before the assignment replaces it, and it keeps
            // no pointer to this object.
            stage.work = [work = std::move(stage.work), when = m_when] {
                // When the real work fails by itself, its own status is returned and not the
                // injected one.
                if (when == FailingEngine::When::AfterWork)
                    if (Status done = work(); !done)
                        return done;
                return Status::Failure(std::string(kInjectedFailure));
            };
        }
        return stages;
    }

    std::unique_ptr<ArchiveRewrite> m_inner;
    std::string m_failAt;
    FailingEngine::When m_when;
};

} // namespace

Result<std::unique_ptr<ArchiveRewrite>> FailingEngine::Begin(ArchiveTask task, StageObserver& observer)
{
    Result<std::unique_ptr<ArchiveRewrite>> begun = m_inner->Begin(std::move(task), observer);
    if (!begun)
        return begun;
    return std::unique_ptr<ArchiveRewrite>(
        std::make_unique<FailingRewrite>(std::move(begun).value(), m_failAt, m_when));
}

} // namespace vorlane::test
