#pragma once

#include "cli/cli_process.h"
#include "support/temp_dir.h"
#include "sys/unique_fd.h"

#include <filesystem>
#include <string>

namespace vorlane::test {

// An archive tool in a folder of its own that stops the run inside its stage:
// it tells the test that it was reached, waits to be released, then runs the
// real tool. A run with that folder first on PATH takes it for the tool.
class HeldTool {
public:
    explicit HeldTool(const std::string& tool);

    // True once the run is inside the tool's stage; false when it ended before.
    bool WaitUntilReached(const StartedCli& run) const;
    void ReleaseIt() const;

    TempDir folder;

private:
    UniqueFd m_reached;
    std::filesystem::path Reached() const { return folder.path() / "reached.fifo"; }
    std::filesystem::path Release() const { return folder.path() / "release.fifo"; }
};

} // namespace vorlane::test
