#include "support/unprivileged.h"

#include "sys/file_ops.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

constexpr uid_t kUser = 65534;
constexpr gid_t kGroup = 65534;

// Exit codes of the child beyond the work's own 0 (done) and 1 (failed).
enum ChildFailure : int { kCannotDropRoot = 2, kWorkThrew = 3, kCannotReport = 4 };

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// A shared temporary folder (sticky, like /tmp) or the one this process uses:
// the user can search it, so opening folders for the user stops there.
bool IsTemporaryFolder(const fs::path& folder)
{
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    if (!ec && (status.permissions() & fs::perms::sticky_bit) != fs::perms::none)
        return true;
    const fs::path temporary = fs::temp_directory_path(ec);
    return !ec && fs::equivalent(folder, temporary, ec);
}

// Lets the user search the folders between the temporary folder and tree,
// such as the private folder of a test. Touches nothing outside a temporary folder.
void OpenWayTo(const fs::path& tree)
{
    std::vector<fs::path> between;
    for (fs::path above = fs::absolute(tree).parent_path(); !IsTemporaryFolder(above); above = above.parent_path()) {
        if (above == above.parent_path())
            throw std::runtime_error(tree.string() + " is not below a temporary folder");
        between.push_back(above);
    }
    for (const fs::path& folder : between)
        fs::permissions(folder, fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add);
}

// Gives the tree to the user, links as links, folders whatever their modes.
void HandOver(const fs::path& tree, const std::vector<fs::path>& keptByRoot)
{
    const auto give = [&](const fs::path& path) {
        const bool kept = std::find(keptByRoot.begin(), keptByRoot.end(), path) != keptByRoot.end();
        if (::lchown(path.c_str(), kept ? 0 : kUser, kept ? 0 : kGroup) != 0)
            throw std::runtime_error("cannot hand over " + path.string() + ": " + ErrnoText(errno));
    };
    give(tree);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree))
        give(entry.path());
}

std::string ReadAll(int fd)
{
    constexpr std::size_t kChunk = 4096;
    std::string text;
    for (;;) {
        const std::size_t had = text.size();
        text.resize(had + kChunk);
        const ssize_t got = ::read(fd, text.data() + had, kChunk);
        text.resize(had + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got == 0)
            return text;
        if (got < 0 && errno != EINTR)
            throw std::runtime_error(std::string("cannot read from the unprivileged child: ") + ErrnoText(errno));
    }
}

// In the child: gives up root, runs the work and reports its message through
// the channel; never returns, so that the child runs nothing of the parent's.
[[noreturn]] void RunInChild(int channel, const std::function<WorkResult()>& work)
{
    int code = kCannotDropRoot;
    std::string message;
    if (::setgroups(0, nullptr) != 0 || ::setgid(kGroup) != 0 || ::setuid(kUser) != 0) {
        message = std::string("cannot give up root: ") + ErrnoText(errno);
    } else {
        try {
            WorkResult result = work();
            code = result.ok ? 0 : 1;
            message = std::move(result.message);
        } catch (const std::exception& error) {
            code = kWorkThrew;
            message = error.what();
        } catch (...) {
            code = kWorkThrew;
            message = "an exception that is not a std::exception";
        }
    }
    if (!WriteAll(channel, message))
        code = kCannotReport;
    ::_exit(code);
}

} // namespace

WorkResult RunUnprivileged(const std::vector<fs::path>& trees, const std::function<WorkResult()>& work,
                           const std::vector<fs::path>& keptByRoot)
{
    if (::geteuid() != 0)
        return work();
    for (const fs::path& tree : trees) {
        OpenWayTo(tree);
        HandOver(tree, keptByRoot);
    }

    int ends[2];
    // Close-on-exec: tools the work starts must not hold the channel open.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe failed: ") + ErrnoText(errno));
    FileDescriptor readEnd(ends[0]);
    FileDescriptor writeEnd(ends[1]);
    std::fflush(nullptr); // the child must not write out what the parent has buffered
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error(std::string("fork failed: ") + ErrnoText(errno));
    if (child == 0) {
        readEnd.Close();
        RunInChild(writeEnd.get(), work);
    }
    writeEnd.Close();

    WorkResult result;
    result.inChild = true;
    result.message = ReadAll(readEnd.get());
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::runtime_error(std::string("waitpid failed: ") + ErrnoText(errno));
    }
    if (WIFSIGNALED(status))
        throw std::runtime_error("the unprivileged child ended by signal " + std::to_string(WTERMSIG(status)));
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        throw std::runtime_error("the unprivileged child could not run the work (exit status " +
                                 std::to_string(WEXITSTATUS(status)) + "): " + result.message);
    result.ok = WEXITSTATUS(status) == 0;
    return result;
}

bool CanMakeForeignEntries() { return ::geteuid() == 0; }

} // namespace vorlane::test
