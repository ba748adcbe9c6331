// Removal runs of both engines on one generated kit, against what they are
// measured by: the bare tool pipeline (one unzip, one rm of the same files,
// one zip), "zip -d" of the same entries, and a plain copy of the archive
// followed by an fsync. Then how the direct engine grows with the number of
// entries, and its peak memory.
//
// Usage: bench_trim_run [scale [rounds [entries,... [large [tiny]]]]]
//   scale 1 = 1,000 update-site features: about 20,000 entries, 300 MB
//   uncompressed (default 0.6, about the kit of 11,800 entries that the
//   engines were first compared on); rounds per measurement (default 3);
//   the entry counts of the growth kits (default 10000,20000,40000; "-"
//   leaves them out); the factor of the larger kit that only the direct
//   engine and the copy floor run on (default 4, 0 leaves it out); the
//   number of tiny entries of the kit that shows the cost per entry
//   (default 160000, 0 leaves it out).
// Each aim is printed next to its figure.
//
//        bench_trim_run floor [megabytes,... [rounds [tiny [features]]]]
//   only the figures against the copy floor, measured interleaved: the
//   whole default run and the run on one core on kits whose archives have
//   about these sizes (default 120,470,940), each against a copy of the
//   archive made durable, and the restore of that run; a run on `tiny`
//   entries of 1 KB (default 160000, 0 leaves it out); and the plan that
//   keeps 15 of `features` installfeatures (default 100000, 0 leaves it
//   out) against listing them, with vorlane-cli beside this program.

#include "operation/kit_journal.h"
#include "operation/restore_job.h"
#include "operation/trim_job.h"
#include "operation/trim_plan.h"
#include "operation/trim_session.h"
#include "support/kit_builder.h"
#include "support/temp_dir.h"
#include "sys/command_runner.h"
#include "sys/directory_ops.h"
#include "sys/temp_area.h"
#include "sys/unique_fd.h"
#include "zip/zip_reader.h"
#include "zip/zip_verify.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace vorlane;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kPausesSeconds = 1.0; // the window's ten stage pauses of 100 ms; the job has none

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void Require(bool condition, const std::string& what)
{
    if (!condition) {
        std::fprintf(stderr, "bench_trim_run: %s\n", what.c_str());
        std::exit(1);
    }
}

void Run(const std::vector<std::string>& argv, const std::string& what)
{
    const CommandResult result = RunCommand(argv);
    Require(result.Succeeded(), what + " failed: " + result.errorOutput);
}

struct GeneratedKit {
    std::string root;     // with trailing "/"
    std::string kit;      // kit folder with trailing "/"
    std::string pristine; // the archive as generated
    std::string pristineManifest;
    std::vector<WideString> removedIds;
    std::size_t installFeatures = 0;
    std::size_t entries = 0;
    std::size_t folders = 0;
    std::uint64_t bytes = 0;
    std::uint64_t archiveBytes = 0;
};

// `features` update-site features of the kit builder's generated kit, files
// of fileSize each; every fourth installfeature removed.
GeneratedKit Generate(const std::string& root, int features, std::size_t fileSize)
{
    GeneratedKit generated;
    generated.root = root;
    generated.kit = root + "kit/";
    Require(CreateDirectoryPath(generated.kit + "deploy/x"), "cannot create the kit folder");
    const test::GeneratedKit made = test::WriteGeneratedKit(root + "pristine", features, fileSize);
    generated.pristine = root + "pristine/updateSite.zip";
    generated.pristineManifest = root + "pristine/deploy/install.xml";
    generated.installFeatures = made.installFeatureIds.size();
    for (std::size_t i = 0; i < made.installFeatureIds.size(); i += 4)
        generated.removedIds.push_back(NarrowToWide(made.installFeatureIds[i]));
    generated.entries = made.entries;
    generated.folders = made.folders;
    generated.bytes = made.bytes;
    struct stat info {};
    Require(::stat(generated.pristine.c_str(), &info) == 0, "no archive");
    generated.archiveBytes = static_cast<std::uint64_t>(info.st_size);
    return generated;
}

std::int64_t EntryCount(const std::string& archive)
{
    UniqueFd opened(::open(archive.c_str(), O_RDONLY | O_CLOEXEC));
    Require(opened.valid(), "cannot open " + archive);
    const Result<ZipDirectory> directory = ReadZipDirectory(opened.get());
    Require(directory.ok(), "cannot read " + archive + ": " + directory.message());
    return static_cast<std::int64_t>(directory->records.size());
}

// Lets the disk settle so that one measurement does not pay for the writes of the one before.
void Settle() { Run({"sync"}, "sync"); }

// Puts the kit back as generated, backups and run records gone.
void FreshKit(const GeneratedKit& kit)
{
    Run({"rm", "-rf", kit.kit}, "removing the kit");
    Require(CreateDirectoryPath(kit.kit + "deploy/x"), "cannot create the kit");
    Run({"cp", kit.pristine, kit.kit + "updateSite.zip"}, "copying the archive");
    Run({"cp", kit.pristineManifest, kit.kit + "deploy/install.xml"}, "copying the manifest");
    Settle();
}

// Times each stage; the archive stages are the engine's, between planning
// and the manifest stages.
class TimingObserver : public StageObserver {
public:
    void AdvanceStage(const std::string& statusText) override
    {
        const Clock::time_point now = Clock::now();
        if (!m_current.empty()) {
            const double seconds = std::chrono::duration<double>(now - m_since).count();
            char line[160];
            std::snprintf(line, sizeof line, "      %-52s %7.3f s\n", m_current.c_str(), seconds);
            m_lines += line;
            if (m_current != kDeterminingStatus && m_current != kCopyingStatus && m_current != kModifyingStatus)
                m_archiveSeconds += seconds;
        }
        m_current = statusText;
        m_since = now;
    }
    void Finish() { AdvanceStage(""); }
    const std::string& Lines() const { return m_lines; }
    double ArchiveSeconds() const { return m_archiveSeconds; }

private:
    std::string m_current;
    std::string m_lines;
    double m_archiveSeconds = 0;
    Clock::time_point m_since;
};

// How the direct engine checks the kept entries: on all cores, on two, or not at all.
struct Verification {
    bool on = true;
    unsigned threads = 0;
};

// One removal run of the engine on the kit as loaded now.
double TimeRun(const GeneratedKit& kit, EngineKind engine, StageObserver& observer, Verification verification = {})
{
    TrimSession session;
    session.DiscoverTools();
    Require(session.LoadKit(kit.kit).ok(), "cannot load the kit");
    Require(session.SelectFeatures(kit.removedIds).ok(), "cannot select");
    session.SetEngine(engine);
    session.SetVerify(verification.on);
    session.SetVerifyThreads(verification.threads);
    Result<TrimJob> job = session.MakeJob();
    Require(job.ok(), job.message());
    const Clock::time_point start = Clock::now();
    const TrimJobResult result = std::move(job).value().Run(observer);
    const double seconds = SecondsSince(start);
    Require(result.status == JobStatus::Completed, result.outcome.message());
    return seconds;
}

// A plain copy of the archive, as the kernel copies files, made durable.
double TimeCopyWithSync(const std::string& from, const std::string& to)
{
    ::unlink(to.c_str());
    const Clock::time_point start = Clock::now();
    UniqueFd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    UniqueFd target(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    Require(source.valid() && target.valid(), "cannot open the copy");
    struct stat info {};
    Require(::fstat(source.get(), &info) == 0, "cannot stat the archive");
    auto left = static_cast<std::size_t>(info.st_size);
    while (left > 0) {
        const ssize_t n = ::copy_file_range(source.get(), nullptr, target.get(), nullptr, left, 0);
        Require(n > 0, "copy_file_range failed");
        left -= static_cast<std::size_t>(n);
    }
    Require(::fsync(target.get()) == 0, "fsync failed");
    return SecondsSince(start);
}

double TimeZipDelete(const GeneratedKit& kit, const std::vector<std::string>& deleteArgs)
{
    Run({"cp", kit.pristine, kit.root + "copy.zip"}, "copying the archive");
    Settle();
    const Clock::time_point start = Clock::now();
    Run(deleteArgs, "zip -d");
    return SecondsSince(start);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Plan {
    TrimPlan removal;
    std::vector<std::string> deleteArgs; // zip -d of the same entries on root/copy.zip
};

Plan PlanFor(const GeneratedKit& kit)
{
    FreshKit(kit);
    Plan plan;
    TrimSession session;
    Require(session.LoadKit(kit.kit).ok(), "cannot load the kit");
    Result<TrimPlan> planned = PlanTrim(*session.CurrentKit(), kit.removedIds);
    Require(planned.ok(), "cannot plan");
    plan.removal = std::move(planned).value();
    plan.deleteArgs = {"zip", "-q", "-d", kit.root + "copy.zip"};
    plan.deleteArgs.insert(plan.deleteArgs.end(), plan.removal.entries.begin(), plan.removal.entries.end());
    return plan;
}

// Peak resident memory (KiB) of a child that runs work, less that of a
// child that prepares the same and does not run it.
long ChildPeakKiB(const std::function<void()>& work)
{
    const pid_t child = ::fork();
    Require(child >= 0, "fork failed");
    if (child == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    struct rusage usage {};
    Require(::wait4(child, &status, 0, &usage) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0,
            "the measured child failed");
    return usage.ru_maxrss;
}

long DirectPeakMemoryKiB(const GeneratedKit& kit)
{
    auto job = [&kit](bool run) {
        TrimSession session;
        session.DiscoverTools();
        Require(session.LoadKit(kit.kit).ok(), "cannot load the kit");
        Require(session.SelectFeatures(kit.removedIds).ok(), "cannot select");
        session.SetEngine(EngineKind::Direct);
        Result<TrimJob> made = session.MakeJob();
        Require(made.ok(), made.message());
        if (run) {
            TimingObserver observer;
            Require(std::move(made).value().Run(observer).status == JobStatus::Completed, "the run failed");
        }
    };
    FreshKit(kit);
    const long baseline = ChildPeakKiB([&] { job(false); });
    const long peak = ChildPeakKiB([&] { job(true); });
    return peak - baseline;
}

std::vector<int> ParseCounts(const std::string& text)
{
    std::vector<int> counts;
    if (text == "-")
        return counts;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        counts.push_back(std::atoi(item.c_str()));
    return counts;
}

struct DirectVariants {
    double unverified = 0;
    double twoThreads = 0;
};

// The direct engine without verification, and verifying on two threads only.
DirectVariants TimeDirectVariants(const GeneratedKit& kit)
{
    DirectVariants times;
    FreshKit(kit);
    TimingObserver unverified;
    times.unverified = TimeRun(kit, EngineKind::Direct, unverified, {false, 0});
    FreshKit(kit);
    TimingObserver two;
    times.twoThreads = TimeRun(kit, EngineKind::Direct, two, {true, 2});
    return times;
}

// Bytes this process has read through read(2) and pread(2) so far.
std::uint64_t BytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    for (std::string line; std::getline(io, line);)
        if (line.rfind("rchar:", 0) == 0)
            return std::stoull(line.substr(6));
    return 0;
}

// The archive's check as "check" runs it (on all cores and on one), against
// unzip -tqq; and what the layout check alone reads of the archive.
void CheckAgainstUnzip(const GeneratedKit& kit, int rounds)
{
    auto timeCheck = [&](bool recordsOnly, unsigned threads) {
        UniqueFd fd(::open(kit.pristine.c_str(), O_RDONLY | O_CLOEXEC));
        const Clock::time_point start = Clock::now();
        const Result<ArchiveVerification> verified = VerifyArchive(fd.get(), recordsOnly, threads, {});
        Require(verified.ok(), "the check failed: " + verified.message());
        return SecondsSince(start);
    };
    std::vector<double> all, one, unzip;
    for (int round = 0; round < rounds; ++round) {
        all.push_back(timeCheck(false, 0));
        one.push_back(timeCheck(false, 1));
        const Clock::time_point start = Clock::now();
        Run({"unzip", "-tqq", kit.pristine}, "unzip -tqq");
        unzip.push_back(SecondsSince(start));
    }
    const std::uint64_t before = BytesReadSoFar();
    const double layout = timeCheck(true, 1);
    const std::uint64_t read = BytesReadSoFar() - before;
    std::printf("check of the archive (medians over %d rounds, page cache warm):\n", rounds);
    std::printf("  all cores %.3f s, one core %.3f s, unzip -tqq %.3f s\n", Median(all), Median(one), Median(unzip));
    std::printf("  unzip -tqq / check on all cores: %6.2f (aim >= 4)\n", Median(unzip) / Median(all));
    std::printf("  unzip -tqq / check on one core:  %6.2f (aim >= 1)\n", Median(unzip) / Median(one));
    std::printf("  layout check alone: %.3f s, read %.2f MB of the %.1f MB archive, %.0f bytes per entry "
                "(aim: the headers only, not 64 KiB at each)\n",
                layout, static_cast<double>(read) / 1e6, static_cast<double>(kit.archiveBytes) / 1e6,
                static_cast<double>(read) / static_cast<double>(kit.entries));
}

// A larger kit, direct against the copy floor only (the tools take minutes there).
void DirectAgainstFloor(const std::string& root, double scale, int rounds)
{
    const std::string folder = root + "large/";
    Require(CreateDirectoryPath(folder + "x"), "cannot create " + folder);
    const Clock::time_point generating = Clock::now();
    const GeneratedKit kit = Generate(folder, static_cast<int>(1000 * scale), 17600);
    std::printf("\nlarger kit: %zu entries, archive %.1f MB (made in %.1f s)\n", kit.entries,
                static_cast<double>(kit.archiveBytes) / 1e6, SecondsSince(generating));
    std::vector<double> direct, archive, unverified, two, copy;
    for (int round = 0; round < rounds; ++round) {
        FreshKit(kit);
        TimingObserver observer;
        direct.push_back(TimeRun(kit, EngineKind::Direct, observer));
        observer.Finish();
        archive.push_back(observer.ArchiveSeconds());
        const DirectVariants variants = TimeDirectVariants(kit);
        unverified.push_back(variants.unverified);
        two.push_back(variants.twoThreads);
        Settle();
        copy.push_back(TimeCopyWithSync(kit.pristine, folder + "plain-copy.zip"));
    }
    const double floor = Median(copy);
    std::printf("  copy + fsync %.3f s; direct %.3f s, unverified %.3f s, verifying on 2 threads %.3f s\n", floor,
                Median(direct), Median(unverified), Median(two));
    std::printf("  direct archive / copy+fsync:  %8.3f (aim <= 1.5)\n", Median(archive) / floor);
    std::printf("  direct run / copy+fsync:      %8.3f (aim <= 1.2 on all cores, moonshot <= 1.0)\n",
                Median(direct) / floor);
    std::printf("  direct run, 2 threads / copy: %8.3f\n", Median(two) / floor);
    std::printf("  direct unverified / copy:     %8.3f (aim <= 1.0)\n", Median(unverified) / floor);
    Require(RemoveDirectoryTree(folder, DotFolders::Include), "cannot remove " + folder);
}

// Many tiny entries: the run and its writing stage against the copy floor,
// where the cost per entry shows.
void TinyEntries(const std::string& root, int count, int rounds)
{
    if (count <= 0)
        return;
    const std::string folder = root + "tiny/";
    Require(CreateDirectoryPath(folder + "x"), "cannot create " + folder);
    const GeneratedKit kit = Generate(folder, std::max(1, count / 20), 1024);
    std::vector<double> run, archive, copy;
    std::string stages;
    for (int round = 0; round < rounds; ++round) {
        FreshKit(kit);
        TimingObserver observer;
        run.push_back(TimeRun(kit, EngineKind::Direct, observer));
        observer.Finish();
        archive.push_back(observer.ArchiveSeconds());
        stages = observer.Lines();
        Settle();
        copy.push_back(TimeCopyWithSync(kit.pristine, folder + "plain-copy.zip"));
    }
    std::printf("\n%zu entries of 1 KB, archive %.1f MB: run %.3f s, archive stages %.3f s, copy + fsync %.3f s, "
                "%.2f us per entry\n",
                kit.entries, static_cast<double>(kit.archiveBytes) / 1e6, Median(run), Median(archive), Median(copy),
                Median(run) * 1e6 / static_cast<double>(kit.entries));
    std::printf("  tiny entries, run / copy+fsync:  %8.3f (aim <= 1.5)\n", Median(run) / Median(copy));
    std::printf("  writing stage / copy+fsync:      %8.3f\n", Median(archive) / Median(copy));
    std::printf("  stages of the last run:\n%s", stages.c_str());
    Require(RemoveDirectoryTree(folder, DotFolders::Include), "cannot remove " + folder);
}

// Runs work with this thread, and every thread it starts, on the first core only.
double OnOneCore(const std::function<double()>& work)
{
    cpu_set_t all;
    Require(::sched_getaffinity(0, sizeof all, &all) == 0, "cannot read the cores");
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    Require(::sched_setaffinity(0, sizeof one, &one) == 0, "cannot pin to one core");
    const double seconds = work();
    Require(::sched_setaffinity(0, sizeof all, &all) == 0, "cannot unpin");
    return seconds;
}

struct RestoreTimes {
    double whole = 0;   // planned, confirmed and carried out, as "vorlane-cli restore -y" does
    double carried = 0; // carried out only, after the confirmation
};

// Plans and carries out the restore of the kit's last run.
RestoreTimes TimeRestore(const GeneratedKit& kit)
{
    const Clock::time_point start = Clock::now();
    const Result<RestorePlan> plan = PlanRestore(kit.kit);
    Require(plan.ok(), "cannot plan the restore: " + plan.message());
    const Clock::time_point confirmed = Clock::now();
    TimingObserver observer;
    const RestoreResult restored = RestoreKit(kit.kit, *plan, observer);
    Require(restored.status == JobStatus::Completed, "the restore failed: " + restored.outcome.message());
    return {SecondsSince(start), SecondsSince(confirmed)};
}

// The whole default run, the run on one core and the restore, each against
// the copy floor, on a kit whose archive has about this size.
void AgainstTheFloor(const std::string& root, int megabytes, int rounds)
{
    const std::string folder = root + "floor-" + std::to_string(megabytes) + "/";
    Require(CreateDirectoryPath(folder + "x"), "cannot create " + folder);
    // About 156 KB of archive per update-site feature of 17 files of 17.6 KB.
    const Clock::time_point generating = Clock::now();
    const GeneratedKit kit = Generate(folder, std::max(10, megabytes * 32 / 5), 17600);
    std::vector<double> whole, unverified, oneCore, restore, restoreCarried, floor;
    std::string stages;
    for (int round = 0; round < rounds; ++round) {
        FreshKit(kit);
        TimingObserver observer;
        whole.push_back(TimeRun(kit, EngineKind::Direct, observer));
        observer.Finish();
        stages = observer.Lines();
        Settle();
        const RestoreTimes restored = TimeRestore(kit);
        restore.push_back(restored.whole);
        restoreCarried.push_back(restored.carried);
        FreshKit(kit);
        TimingObserver unchecked;
        unverified.push_back(TimeRun(kit, EngineKind::Direct, unchecked, Verification{false, 0}));
        Settle();
        FreshKit(kit);
        oneCore.push_back(OnOneCore([&] {
            TimingObserver pinned;
            return TimeRun(kit, EngineKind::Direct, pinned);
        }));
        Settle();
        floor.push_back(TimeCopyWithSync(kit.pristine, folder + "plain-copy.zip"));
    }
    const double copy = Median(floor);
    std::printf("\nkit of %zu entries, archive %.1f MB (made in %.0f s), medians of %d interleaved rounds:\n",
                kit.entries, static_cast<double>(kit.archiveBytes) / 1e6, SecondsSince(generating), rounds);
    std::printf("  copy + fsync %.3f s; default run %.3f s, on one core %.3f s, restore %.3f s\n", copy, Median(whole),
                Median(oneCore), Median(restore));
    std::printf("  whole run / copy+fsync:       %8.3f (aim <= 1.0, bar <= 1.1)\n", Median(whole) / copy);
    std::printf("  --no-verify / copy+fsync:     %8.3f\n", Median(unverified) / copy);
    std::printf("  one core / copy+fsync:        %8.3f (aim <= 1.5)\n", Median(oneCore) / copy);
    std::printf("  restore / copy+fsync:         %8.3f (aim <= 1.2); carried out after the confirmation %.3f\n",
                Median(restore) / copy, Median(restoreCarried) / copy);
    std::printf("  stages of the last default run:\n%s", stages.c_str());
    Require(RemoveDirectoryTree(folder, DotFolders::Include), "cannot remove " + folder);
}

// A kit of many installfeatures, each with three requirements, and an
// archive with an entry for every tenth one, by the kit builder.
std::string ManyFeaturesKit(const std::string& root, int features)
{
    const std::string kit = root + "many/";
    const auto number = [](std::size_t i) { return std::to_string(1000000 + i); };
    const auto recipe = [&number](std::size_t i) {
        const std::string n = number(i);
        test::FeatureRecipe feature = test::Feature("Many.Feature" + n, "%f" + n + ".name");
        for (int r = 0; r < 3; ++r)
            feature.requirements.push_back({.id = "org.many.part" + n + ".sub" + std::to_string(r) + ".feature",
                                            .size = "100",
                                            .version = "1.0",
                                            .action = std::nullopt});
        return feature;
    };
    test::WriteManifest(kit + "deploy/install.xml", static_cast<std::size_t>(features), recipe, {{"version", "3"}});
    std::string properties;
    test::ArchiveEntries entries;
    for (std::size_t i = 0; i < static_cast<std::size_t>(features); ++i) {
        properties += "f" + number(i) + ".name=Feature number " + number(i) + "\n";
        if (i % 10 == 0)
            entries["features/org.many.part" + number(i) + ".sub0.feature_1.0.jar"] = "x";
    }
    test::WriteFile(kit + "deploy/install_en.properties", properties);
    test::WriteZip(kit + "updateSite.zip", entries);
    return kit;
}

// vorlane-cli beside this program's folder (the build tree's layout).
std::string CliProgram()
{
    std::string self(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
    Require(length > 0, "cannot find this program");
    self.resize(static_cast<std::size_t>(length));
    const std::string bench = self.substr(0, self.rfind('/'));
    return bench.substr(0, bench.rfind('/')) + "/src/vorlane-cli";
}

// plan --keep of 15 ids against list, on a manifest of many installfeatures.
void KeepAgainstList(const std::string& root, int features, int rounds)
{
    if (features <= 0)
        return;
    const std::string kit = ManyFeaturesKit(root, features);
    const std::string cli = CliProgram();
    std::vector<std::string> keep = {cli, "plan", "-q", kit, "--keep"};
    for (int i = 1; i <= 15; ++i)
        keep.push_back("Many.Feature" + std::to_string(1000000 + i * (features / 16)));
    std::vector<double> list, kept;
    for (int round = 0; round < rounds; ++round) {
        Clock::time_point start = Clock::now();
        Run({cli, "list", kit}, "list");
        list.push_back(SecondsSince(start));
        start = Clock::now();
        Run(keep, "plan --keep");
        kept.push_back(SecondsSince(start));
    }
    struct stat info {};
    Require(::stat((kit + "deploy/install.xml").c_str(), &info) == 0, "no manifest");
    std::printf("\n%d installfeatures, manifest %.1f MB: list %.3f s, plan --keep of 15 %.3f s\n", features,
                static_cast<double>(info.st_size) / 1e6, Median(list), Median(kept));
    std::printf("  plan --keep / list:           %8.3f (aim <= 1.2)\n", Median(kept) / Median(list));
}

// What the journal adds to a trim of the kit, in seconds: the look at the
// five names it records (the manifest hashed), writing and syncing it, the
// four steps recorded and synced, and its removal.
double TimeJournal(const GeneratedKit& kit)
{
    const Clock::time_point start = Clock::now();
    JournalPlan plan;
    plan.operation = "trim";
    plan.commitName = ".Copy of updateSite.zip.vorlane-run";
    for (const auto& [name, byContent] :
         {std::pair{"updateSite.zip", false}, std::pair{"Copy of updateSite.zip", false},
          std::pair{"deploy/install.xml", true}, std::pair{"deploy/Copy of install.xml", false},
          std::pair{".Copy of updateSite.zip.vorlane-run", false}}) {
        Result<JournalName> now = NameNow(kit.kit, name, byContent);
        Require(now.ok(), "cannot look at " + std::string(name));
        plan.names.push_back(*now);
    }
    for (const char* step : {"backing up", "writing", "copying", "modifying"})
        plan.steps.emplace_back(step);
    Result<KitJournal> journal = KitJournal::Begin(kit.kit, plan);
    Require(journal.ok(), "cannot write the journal: " + journal.message());
    for (const char* step : {"backing up", "writing", "copying", "modifying"})
        Require(journal->Done(step).ok(), "cannot record a step");
    Require(journal->Remove().ok(), "cannot remove the journal");
    return SecondsSince(start);
}

void CompareEngines(const std::string& root, double scale, int rounds)
{
    const Clock::time_point generating = Clock::now();
    const GeneratedKit kit = Generate(root, static_cast<int>(1000 * scale), 17600);
    std::printf("kit: %zu entries, %zu folders, %.1f MB uncompressed, archive %.1f MB (made in %.1f s)\n", kit.entries,
                kit.folders, static_cast<double>(kit.bytes) / 1e6, static_cast<double>(kit.archiveBytes) / 1e6,
                SecondsSince(generating));
    const Plan plan = PlanFor(kit);
    std::printf("removing %zu of %zu installfeatures: %zu prefixes, %zu entries, %.1f MB\n", kit.removedIds.size(),
                kit.installFeatures, plan.removal.prefixes.size(), plan.removal.entries.size(),
                static_cast<double>(plan.removal.bytes) / 1e6);
    const std::string listFile = root + "deleted.list";
    {
        std::ofstream list(listFile, std::ios::binary);
        for (const NarrowString& entry : plan.removal.entries)
            list << entry << '\0';
    }
    const std::int64_t expectedLeft = EntryCount(kit.pristine) - static_cast<std::int64_t>(plan.removal.entries.size());

    std::vector<double> directTimes, directArchiveTimes, toolsTimes, bareTimes, bareCleanTimes, deleteTimes, copyTimes,
        unverifiedTimes, twoThreadTimes, journalTimes;
    for (int round = 0; round < rounds; ++round) {
        std::printf("  round %d:\n", round + 1);
        FreshKit(kit);
        journalTimes.push_back(TimeJournal(kit));
        TimingObserver directStages;
        directTimes.push_back(TimeRun(kit, EngineKind::Direct, directStages));
        directStages.Finish();
        directArchiveTimes.push_back(directStages.ArchiveSeconds());
        std::printf("    direct engine %.3f s\n%s", directTimes.back(), directStages.Lines().c_str());
        Require(EntryCount(kit.kit + "updateSite.zip") == expectedLeft, "direct left other entries than planned");
        const DirectVariants variants = TimeDirectVariants(kit);
        unverifiedTimes.push_back(variants.unverified);
        twoThreadTimes.push_back(variants.twoThreads);
        std::printf("    direct without verification %.3f s, verifying on 2 threads %.3f s\n", variants.unverified,
                    variants.twoThreads);

        FreshKit(kit);
        TimingObserver toolsStages;
        toolsTimes.push_back(TimeRun(kit, EngineKind::Tools, toolsStages));
        toolsStages.Finish();
        std::printf("    tools engine %.3f s\n%s", toolsTimes.back(), toolsStages.Lines().c_str());
        const std::int64_t toolsLeft = EntryCount(kit.kit + "updateSite.zip");

        // The bare pipeline on the same archive: one unzip, one rm of the same files, one zip.
        FreshKit(kit);
        ::unlink((root + "bare.zip").c_str());
        const std::string work = root + "bare/";
        const Clock::time_point bare = Clock::now();
        Run({"/bin/sh", "-c",
             "unzip -qq \"$1\" -d \"$2\" && cd \"$2\" && xargs -0 rm -f < \"$3\" && zip -R -q -y \"$4\" '*'", "sh",
             kit.kit + "updateSite.zip", work, listFile, root + "bare.zip"},
            "the bare pipeline");
        bareTimes.push_back(SecondsSince(bare));
        // What a run must do besides: make the archive durable, remove the expanded tree.
        Run({"sync", root + "bare.zip"}, "sync");
        Run({"rm", "-rf", work}, "rm -rf");
        bareCleanTimes.push_back(SecondsSince(bare));
        Require(toolsLeft == EntryCount(root + "bare.zip"), "the tools engine and the pipeline left different entries");

        deleteTimes.push_back(TimeZipDelete(kit, plan.deleteArgs));
        Settle();
        copyTimes.push_back(TimeCopyWithSync(kit.pristine, root + "plain-copy.zip"));
        std::printf("    bare pipeline %.3f s (%.3f s with sync and rm -rf), zip -d %.3f s, copy + fsync %.3f s\n",
                    bareTimes.back(), bareCleanTimes.back(), deleteTimes.back(), copyTimes.back());
    }

    const double direct = Median(directTimes), directArchive = Median(directArchiveTimes), tools = Median(toolsTimes),
                 bare = Median(bareTimes), bareClean = Median(bareCleanTimes), remove = Median(deleteTimes),
                 copy = Median(copyTimes);
    std::printf("medians over %d rounds:\n", rounds);
    std::printf("  direct engine:                %8.3f s (its archive stages %.3f s)\n", direct, directArchive);
    std::printf("  tools engine:                 %8.3f s (the window adds %.1f s of stage pauses)\n", tools,
                kPausesSeconds);
    std::printf("  bare pipeline:                %8.3f s (%.3f s with sync and rm -rf)\n", bare, bareClean);
    std::printf("  zip -d:                       %8.3f s\n", remove);
    std::printf("  copy + fsync:                 %8.3f s\n", copy);
    const double unverified = Median(unverifiedTimes), twoThreads = Median(twoThreadTimes);
    const double journal = Median(journalTimes);
    std::printf("  journal of a run:             %8.3f ms, %.2f %% of the direct run (aim <= 5 %%, <= 10 ms)\n",
                journal * 1e3, 100 * journal / direct);
    std::printf("  direct archive / copy+fsync:  %8.3f (aim <= 1.5)\n", directArchive / copy);
    std::printf("  direct run / copy+fsync:      %8.3f (aim <= 1.2 on all cores, moonshot <= 1.0)\n", direct / copy);
    std::printf("  direct run, 2 threads / copy: %8.3f\n", twoThreads / copy);
    std::printf("  direct unverified / copy:     %8.3f (aim <= 1.0)\n", unverified / copy);
    std::printf("  direct run / zip -d:          %8.3f (aim < 1)\n", direct / remove);
    std::printf("  direct unverified / zip -d:   %8.3f (aim < 1)\n", unverified / remove);
    std::printf("  tools / bare pipeline:        %8.3f (aim <= 1.1); with sync and rm -rf %.3f\n", tools / bare,
                tools / bareClean);
    std::printf("  tools / direct:               %8.1f\n", tools / direct);
    CheckAgainstUnzip(kit, rounds);
}

void Growth(const std::string& root, const std::vector<int>& counts, int rounds)
{
    if (counts.empty())
        return;
    std::printf("\ngrowth (4 KB files, every fourth installfeature removed; medians over %d rounds, zip -d once):\n",
                rounds);
    std::printf("  %8s %10s %8s %10s %10s %10s %10s %8s %12s\n", "entries", "archive", "removed", "direct",
                "its archive", "copy+sync", "zip -d", "arch/copy", "peak memory");
    double firstDirect = 0;
    for (int count : counts) {
        const std::string folder = root + "growth-" + std::to_string(count) + "/";
        Require(CreateDirectoryPath(folder + "x"), "cannot create " + folder);
        const GeneratedKit kit = Generate(folder, std::max(1, count / 20), 4096);
        const Plan plan = PlanFor(kit);
        std::vector<double> directTimes, archiveTimes, copyTimes;
        for (int round = 0; round < rounds; ++round) {
            FreshKit(kit);
            TimingObserver observer;
            directTimes.push_back(TimeRun(kit, EngineKind::Direct, observer));
            observer.Finish();
            archiveTimes.push_back(observer.ArchiveSeconds());
            Settle();
            copyTimes.push_back(TimeCopyWithSync(kit.pristine, folder + "plain-copy.zip"));
        }
        const double remove = TimeZipDelete(kit, plan.deleteArgs);
        const long memory = DirectPeakMemoryKiB(kit);
        const double direct = Median(directTimes);
        if (firstDirect == 0)
            firstDirect = direct;
        const double archive = Median(archiveTimes), copy = Median(copyTimes);
        std::printf("  %8zu %7.1f MB %8zu %8.3f s %8.3f s %8.3f s %8.3f s %8.2f %8ld KiB  (direct x%.2f)\n",
                    kit.entries, static_cast<double>(kit.archiveBytes) / 1e6, plan.removal.entries.size(), direct,
                    archive, copy, remove, archive / copy, memory, direct / firstDirect);
        Require(RemoveDirectoryTree(folder, DotFolders::Include), "cannot remove " + folder);
    }
}

} // namespace

// The figures against the copy floor only (see the usage above).
int FloorFigures(int argc, char** argv)
{
    const std::vector<int> sizes = ParseCounts(argc > 2 ? argv[2] : "120,470,940");
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    const int tiny = argc > 4 ? std::atoi(argv[4]) : 160000;
    const int features = argc > 5 ? std::atoi(argv[5]) : 100000;
    Require(rounds > 0, "usage: bench_trim_run floor [megabytes,... [rounds [tiny [features]]]]");
    const Result<std::string> made = MakePrivateDirectory(TempRoot(), "bench-trim-");
    Require(made.ok(), "no temporary folder");
    const std::string& root = *made;
    for (const int megabytes : sizes)
        AgainstTheFloor(root, megabytes, rounds);
    TinyEntries(root, tiny, rounds);
    KeepAgainstList(root, features, rounds);
    Require(RemoveDirectoryTree(root, DotFolders::Include), "cannot remove " + root);
    return 0;
}

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each line as it is measured, also into a file
    if (argc > 1 && std::string(argv[1]) == "floor")
        return FloorFigures(argc, argv);
    const double scale = argc > 1 ? std::atof(argv[1]) : 0.6;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const std::vector<int> growth = ParseCounts(argc > 3 ? argv[3] : "10000,20000,40000");
    const double largeFactor = argc > 4 ? std::atof(argv[4]) : 4;
    const int tiny = argc > 5 ? std::atoi(argv[5]) : 160000;
    Require(scale > 0 && rounds > 0, "usage: bench_trim_run [scale [rounds [entries,entries,...|-]]]");
    const Result<std::string> made = MakePrivateDirectory(TempRoot(), "bench-trim-");
    Require(made.ok(), "no temporary folder");
    const std::string& root = *made;

    std::printf("scale %.3g (1 = about 20,000 entries, 300 MB uncompressed), %d rounds\n", scale, rounds);
    CompareEngines(root, scale, rounds);
    if (largeFactor > 0)
        DirectAgainstFloor(root, scale * largeFactor, std::max(1, rounds - 1));
    TinyEntries(root, tiny, rounds);
    {
        // A kit the size of the sample kit: a dozen installfeatures.
        const std::string folder = root + "small/";
        Require(CreateDirectoryPath(folder + "x"), "cannot create " + folder);
        const GeneratedKit small = Generate(folder, 12, 4096);
        std::vector<double> times;
        for (int round = 0; round < std::max(rounds, 5); ++round)
            times.push_back(TimeJournal(small));
        std::printf("  journal of a run on a kit of %zu entries: %.3f ms (aim <= 10 ms)\n", small.entries,
                    Median(times) * 1e3);
    }
    Growth(root, growth, rounds);

    Require(RemoveDirectoryTree(root, DotFolders::Include), "cannot remove " + root);
    return 0;
}
