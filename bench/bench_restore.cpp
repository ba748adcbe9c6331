// What the run records cost: hashing against a plain read of the same file,
// recording a run, and planning and carrying out its restore, on a kit with
// an archive of the given size. Usage: bench_restore [megabytes], default 512.

#include "operation/restore_plan.h"
#include "operation/restore_steps.h"
#include "operation/run_record.h"
#include "support/kit_builder.h"
#include "support/recorded_run.h"
#include "sys/directory_ops.h"
#include "sys/sha256.h"
#include "sys/temp_area.h"
#include "sys/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace vorlane;
using Clock = std::chrono::steady_clock;

namespace {

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Ends the process with exit code 1 when the condition fails, so the lines after a call may rely
// on it, as main does before it dereferences made and plan. The text is built before the call even
// when the condition holds, so plan.message() is evaluated on success too.
void Require(bool condition, const std::string& what)
{
    if (!condition) {
        std::fprintf(stderr, "bench_restore: %s\n", what.c_str());
        std::exit(1);
    }
}

// The floor for the hash figure: reads the file in pieces of up to 1 MiB and drops the data.
// Opening the file and allocating the buffer count in the time.
double ReadSeconds(const std::string& path)
{
    const auto start = Clock::now();
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::vector<char> buffer(1 << 20);
    while (::read(fd.get(), buffer.data(), buffer.size()) > 0) {
    }
    return SecondsSince(start);
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 512;
    const Result<std::string> made = MakePrivateDirectory(TempRoot(), "bench-restore-");
    Require(made.ok(), "cannot make a folder");
    // Used as a bare prefix below, so it has to end in "/". It refers into made, which must
    // outlive it.
    const std::string& kit = *made;
    Require(CreateDirectoryPath(kit + "deploy/"), "cannot make deploy/");

    const std::string archive = kit + "updateSite.zip";
    const std::string manifest = kit + "deploy/install.xml";
    const std::string archiveBackup = kit + "Copy of updateSite.zip";
    const std::string manifestBackup = kit + "deploy/Copy of install.xml";
    // Random bytes, which hash as slowly as any; the kit builder of the tests writes them.
    constexpr std::uint64_t kMegabyte = 1 << 20;
    test::WriteRandomFile(archiveBackup, megabytes * kMegabyte, 1);
    // Multiplying before dividing matters, since 9 / 10 alone is 0 in integers: 512 gives 4608 /
    // 10 = 460 MiB, against 512 MiB for the backup.
    test::WriteRandomFile(archive, megabytes * 9 / 10 * kMegabyte, 2);
    test::WriteRandomFile(manifestBackup, kMegabyte, 3);
    test::WriteRandomFile(manifest, kMegabyte, 4);

    const double read = ReadSeconds(archiveBackup);
    // Restarted before each later stage, so that no figure includes the one before it.
    auto start = Clock::now();
    Require(FingerprintOf(archiveBackup).ok(), "cannot hash");
    const double hash = SecondsSince(start);
    // The size over the hashing time alone: 512 in 2 s prints 256 MB/s, a MB here being 1 << 20
    // bytes.
    std::printf("archive of %zu MB (in the page cache): read %.2f s, SHA-256 %.2f s (%.0f MB/s)\n", megabytes, read,
                hash, static_cast<double>(megabytes) / hash);

    start = Clock::now();
    Require(test::RecordRun(archive, archiveBackup, manifest, manifestBackup, {{u"x.help", u"Help"}}).ok(),
            "cannot record the run");
    std::printf("recording a run (four files hashed):  %.2f s\n", SecondsSince(start));

    start = Clock::now();
    Result<RestorePlan> plan = PlanRestore(kit);
    Require(plan.ok(), plan.message());
    // Taken before start is reset, because both restore figures are printed together at the end.
    const double planned = SecondsSince(start);
    start = Clock::now();
    SilentObserver observer;
    const RestoreOutcome outcome = CarryOutRestore(*plan, observer);
    Require(outcome.status.ok(), outcome.status.message());
    std::printf("planning the restore (four files hashed): %.2f s, carrying it out: %.3f s\n", planned,
                SecondsSince(start));

    // Comes after the last figure is printed, so the cleanup counts in none of them.
    Require(RemoveDirectoryTree(kit, DotFolders::Include), "cannot remove " + kit);
    return 0;
}
