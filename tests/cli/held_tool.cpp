/*
 * Writes a shell script under the tool's name that opens one FIFO as notice, reads a second until
 * released, then execs the real tool with the same arguments.
 */
#include "cli/held_tool.h"

#include "engine/tool_lookup.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

#include <stdexcept>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

void MakeFifo(const fs::path& path)
{
    if (::mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make " + path.string());
}

} // namespace

HeldTool::HeldTool(const std::string& tool)
{
    const Result<NarrowString> real = LocateTool(tool);
    if (!real)
        throw std::runtime_error(real.message());
    MakeFifo(Reached());
    MakeFifo(Release());
    // Open before the run starts, so that the tool's notice never waits for the test.
    m_reached = UniqueFd(::open(Reached().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    const fs::path script = folder.path() / tool;
    WriteFile(script, "#!/bin/sh\n: > '" + Reached().string() + "'\ncat '" + Release().string() +
                          "' > /dev/null\nexec '" + *real + "' \"$@\"\n");
    fs::permissions(script, fs::perms::owner_all);
}

bool HeldTool::WaitUntilReached(const StartedCli& run) const
{
    pollfd polls[2] = {{m_reached.get(), POLLIN, 0}, {run.EndNotice(), POLLIN, 0}};
    while (::poll(polls, 2, -1) < 0) {
    }
    // The script writes no byte: its open and close show as POLLHUP rather than POLLIN, so
    // whatever event comes counts.
    return polls[0].revents != 0;
}

// The open blocks until the script's cat opens its end; closing at once gives cat its end of file.
void HeldTool::ReleaseIt() const { UniqueFd(::open(Release().c_str(), O_WRONLY | O_CLOEXEC)); }

} // namespace vorlane::test
