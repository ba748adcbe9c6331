// Every changing system call of a trim (both engines), a restore and a clean made to
// fail in turn, and the run killed at every step of its journal: the kit is
// always either the whole result or exactly as it was, nothing of the run is
// left, and the next run succeeds.
#include "cli_process.h"
#include "operation/kit_journal.h"
#include "support/temp_dir.h"
#include "sys/temp_area.h"
#include "test_kit.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Runs vorlane-cli as a child process on throwaway kits and judges it by its exit status, its
// messages and the bytes left on disk. A clean run under a preloaded library first counts the
// system calls and journal events of a scenario; those counts then set how many cases are built,
// with a failing call or a kill in each. The large case lists run on several threads that share
// constant templates and profiles, and report by returned text. Checks usually end with a further
// command on the same kit, since it is the next command that recovers from a dead run.
extern char** environ;

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

using Snapshot = std::map<std::string, std::string>;

// These names go to the fault library as VORLANE_FAULT_KIND and are also looked up in the counts
// of a clean run with at(), so a kind that the library does not report would throw instead of
// passing with no cases.
const std::vector<std::string> kKinds = {"open",   "write", "sync", "rename",  "link",
                                         "unlink", "mkdir", "copy", "truncate"};

// One scenario: how its kit is made ready and the command that runs on it.
struct Scenario {
    // Part of the failure labels and of folder names such as "clean-trim-direct", so it has to be
    // a valid file name and differ from the other names of the same test.
    std::string name;
    bool trimmedFirst; // a restore works on a kit trimmed before
    // The empty second element is the place of the kit path, which ArgsFor fills in for each case.
    std::vector<std::string> args;
};

// Tests pick entries by index: 0 and 1 are the trims, 2 is the restore and 3 the clean. A new
// scenario belongs at the end, or the indexes in the tests below must change with it.
const std::vector<Scenario> kScenarios = {
    {"trim-direct", false, {"trim", "", "Opt.A", "--yes", "--engine", "direct"}},
    {"trim-tools", false, {"trim", "", "Opt.A", "--yes", "--engine", "tools"}},
    {"restore", true, {"restore", "", "--yes"}},
    {"clean", true, {"clean", "", "--yes"}},
};

// The two installfeatures require different features of the archive. Removing Opt.A therefore has
// files to take out while those of Keep.B stay, which the first test relies on when it asserts
// that a trim changes updateSite.zip.
void MakeKit(const fs::path& kit)
{
    WriteKit(kit,
             ManifestXml({Feature("Opt.A", "A").Requires("com.alpha.tool.feature"),
                          Feature("Keep.B", "B").Requires("net.beta.core.feature")}),
             {{"features/com.alpha.tool.feature_1.jar", "feature a"},
              {"plugins/com.alpha.tool_1.jar", "plug-in of a"},
              {"features/net.beta.core.feature_1.jar", "feature b"},
              {"plugins/net.beta.core_1.jar", "plug-in of b"},
              {"site.xml", "<site/>"}});
}

// The result starts at -1 and stays there when the program could not be started. No check accepts
// -1, so a failed start is reported like any other wrong exit status.
struct Outcome {
    int exitStatus = -1; // or 128 + signal
    std::string err;
};

// Runs vorlane-cli with extra environment, standard output and error into files.
Outcome RunWith(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, const fs::path& logs)
{
    // The program path comes from the build and is used as it is: posix_spawn, unlike
    // posix_spawnp, does not search PATH.
    std::vector<std::string> argv = {VORLANE_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // Inherited values of these variables are dropped so that extraEnv alone decides them. A
        // VORLANE_ setting left in the caller's environment could otherwise put a fault into a run
        // that is meant to be clean.
        if (!text.starts_with("TMPDIR=") && !text.starts_with("VORLANE_") && !text.starts_with("LD_PRELOAD=") &&
            !text.starts_with("ASAN_OPTIONS="))
            env.push_back(text);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    // The pointers refer to the characters inside argv, and those of envp to env, so neither
    // vector may change from here until the program is started. Both arrays end with a null
    // pointer, as posix_spawn requires.
    std::vector<char*> argp;
    for (std::string& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // Output goes to files, so a program that writes a lot cannot block on a full pipe while the
    // test waits for it. A later run with the same logs folder truncates them, hence the text is
    // copied into the outcome and two runs must not share a folder at the same time.
    const std::string out = (logs / "out").string();
    const std::string err = (logs / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    // The call returns the error number itself and leaves the pid unset on failure, so the return
    // value is what decides whether there is a process to wait for.
    const int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Outcome outcome;
    if (spawned != 0)
        return outcome;
    int status = 0;
    // A signal that arrives in the test process can interrupt the wait; without the retry the
    // child would stay unreaped and status would still be 0, which reads as success.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program killed by SIGKILL (9) gives 128 + 9 = 137, the value the kill cases compare with.
    outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.err = ReadFile(logs / "err");
    return outcome;
}

std::string Preload() { return std::string("LD_PRELOAD=") + VORLANE_FAULT_LIBRARY; }

// The sanitizer runtime of an instrumented build would otherwise refuse a
// preload; the options the test itself was given still hold.
std::string SanitizerOptionsWithPreload()
{
    // With ASAN_OPTIONS set to "a=1" the result is "ASAN_OPTIONS=a=1:verify_asan_link_order=0";
    // unset or empty, it is the last option alone. RunWith drops the inherited variable, so runs
    // without this entry get no sanitizer options.
    const char* given = std::getenv("ASAN_OPTIONS");
    std::string options = "ASAN_OPTIONS=";
    if (given != nullptr && *given != '\0')
        options += std::string(given) + ":";
    return options + "verify_asan_link_order=0";
}
// Built once during static initialization, before a worker thread exists, and read without a lock
// afterwards.
const std::string kSanitizerOptions = SanitizerOptionsWithPreload();

// A folder per case: the kit, its temporary root and its logs.
struct CaseFolder {
    // Creates the temporary root and the logs but not the kit, which Prepare or WriteKit makes.
    // The three are siblings, so neither log files nor temporary files show up in a snapshot of
    // the kit.
    explicit CaseFolder(const fs::path& root) : kit(root / "kit"), tmp(root / "tmp"), logs(root / "logs")
    {
        fs::create_directories(tmp);
        fs::create_directories(logs);
    }
    fs::path kit;
    fs::path tmp;
    fs::path logs;
};

// Works on a copy, because jobs on several threads use the same scenario. For the restore,
// {"restore", "", "--yes"} becomes {"restore", the kit path, "--yes"}.
std::vector<std::string> ArgsFor(const Scenario& scenario, const fs::path& kit)
{
    std::vector<std::string> args = scenario.args;
    args[1] = kit.string();
    return args;
}

// Runs the scenario's command on the case's kit with the fault library
// loaded and set by faults.
Outcome RunFaulted(const Scenario& scenario, const CaseFolder& folder, const std::vector<std::string>& faults)
{
    // The kind, number and error of the fault come from the caller; without them the library is
    // loaded but has nothing set to fail.
    std::vector<std::string> env = {"TMPDIR=" + folder.tmp.string(), Preload(), kSanitizerOptions};
    env.insert(env.end(), faults.begin(), faults.end());
    return RunWith(ArgsFor(scenario, folder.kit), env, folder.logs);
}

// The starting kits, made once so that every case starts from the same bytes.
struct Templates {
    explicit Templates(const fs::path& root) : plain(root / "plain" / "kit"), trimmed(root / "trimmed" / "kit")
    {
        MakeKit(plain);
        // Its kit path, root/trimmed/kit, is the same path as the member trimmed, so the trim
        // below turns this copy into the second template in place. The run has no fault library
        // loaded.
        const CaseFolder folder(root / "trimmed");
        fs::copy(plain, folder.kit, fs::copy_options::recursive);
        const Outcome run = RunWith({"trim", folder.kit.string(), "Opt.A", "--yes", "--engine", "direct"},
                                    {"TMPDIR=" + folder.tmp.string()}, folder.logs);
        // An ASSERT_ macro returns from its function and cannot be used in a constructor. A failed
        // trim is only recorded here; tests that check HasFailure() afterwards stop there.
        EXPECT_EQ(run.exitStatus, 0) << run.err;
    }
    fs::path plain;
    fs::path trimmed;
};

// Makes the scenario's starting kit in the case folder.
void Prepare(const Scenario& scenario, const Templates& templates, const CaseFolder& folder)
{
    // The copy creates the kit folder. It would throw on files that are already there, so a test
    // that prepares the same case folder again has to remove the kit first.
    fs::copy(scenario.trimmedFirst ? templates.trimmed : templates.plain, folder.kit, fs::copy_options::recursive);
}

bool Empty(const fs::path& folder) { return fs::is_empty(folder); }

// The kit's files; the archive a run wrote by its entries (zip stores the
// times it packed at), and the run record without its fingerprint of it.
Snapshot KitState(const fs::path& kit)
{
    Snapshot state = FolderSnapshot(kit);
    // The run record is the sign that a run wrote the archive. Without it updateSite.zip is
    // compared by its bytes, so an untrimmed kit has to match exactly; with it, two trims packed
    // at different times can compare equal.
    if (state.contains(".Copy of updateSite.zip.vorlane-run")) {
        std::string kept;
        for (const std::string& line : LinesOf(state.at(".Copy of updateSite.zip.vorlane-run")))
            if (!line.starts_with("archive-left"))
                kept += line + "\n";
        state[".Copy of updateSite.zip.vorlane-run"] = kept;
        std::string entries;
        // An entry site.xml of 7 bytes becomes the line "site.xml 7". Names and sizes are
        // compared, not the content of the entries.
        for (const auto& [name, size] : EntrySizes(kit / "updateSite.zip"))
            entries += name + " " + std::to_string(size) + "\n";
        state["updateSite.zip"] = entries;
    }
    return state;
}

// The names whose content differs between two snapshots.
std::string Differences(const Snapshot& a, const Snapshot& b)
{
    // A plain name is in a and is missing from b or differs there; a plus sign marks a name that
    // only b has. With a = {x:1, y:2} and b = {x:1, y:3, z:4} the result is " y +z".
    std::string names;
    for (const auto& [name, content] : a)
        if (!b.contains(name) || b.at(name) != content)
            names += " " + name;
    for (const auto& [name, content] : b)
        if (!a.contains(name))
            names += " +" + name;
    return names;
}

// What a clean run of the scenario does: the kit before and after, and how
// many calls of each kind it makes and how many journal events.
struct Profile {
    Snapshot before;
    Snapshot after;
    // The keys are the kinds the library reports, and "events" for the steps of the journal. The
    // values serve as upper bounds of loops that start at 1.
    std::map<std::string, long> counts;
};

// Returns a value, so it can only use EXPECT_ and hands back a profile even when the run failed.
// Callers that build cases from it check HasFailure() first, since wrong counts would give too few
// cases.
Profile CleanRun(const Scenario& scenario, const Templates& templates, const fs::path& root)
{
    const CaseFolder folder(root);
    Profile profile;
    Prepare(scenario, templates, folder);
    profile.before = KitState(folder.kit);
    const fs::path counts = folder.logs / "counts";
    // The library is loaded here as in the faulted runs, but with a file for the counts and no
    // fault. The counted calls are then numbered in the way in which the later cases address them.
    const Outcome run = RunWith(
        ArgsFor(scenario, folder.kit),
        {"TMPDIR=" + folder.tmp.string(), Preload(), kSanitizerOptions, "VORLANE_FAULT_COUNTS=" + counts.string()},
        folder.logs);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    profile.after = KitState(folder.kit);
    std::istringstream lines(ReadFile(counts));
    std::string kind;
    long count = 0;
    // The file is read as pairs of a word and a number, for example "rename 3". Reading ends at
    // the first pair that is not complete.
    while (lines >> kind >> count)
        profile.counts[kind] = count;
    return profile;
}

// Runs jobs on all cores; each returns its failures as text (empty: none).
std::vector<std::string> RunInParallel(const std::vector<std::function<std::string()>>& jobs)
{
    // Sized before the threads start, so each job writes to its own element and no lock is needed.
    std::vector<std::string> failures(jobs.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    // hardware_concurrency() may return 0 when the number is unknown, so at least two workers are
    // started.
    const unsigned threads = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            // The atomic increment gives every index to one worker. With 3 jobs and 2 workers the
            // indexes 0 to 2 are shared out, and the workers stop when they draw 3 and 4. An
            // exception that leaves a job would end the whole program, so a job has to report
            // through its text.
            for (std::size_t i = next++; i < jobs.size(); i = next++)
                failures[i] = jobs[i]();
        });
    for (std::thread& worker : workers)
        worker.join();
    // Collected after the joins and in the order of the jobs, so the report does not depend on
    // which thread finished first.
    std::vector<std::string> found;
    for (std::string& failure : failures)
        if (!failure.empty())
            found.push_back(std::move(failure));
    return found;
}

// After a run that stopped: the kit is the whole result or as it was,
// nothing of the run is left in the temporary root, and a clean run of the
// same command (or a listing) succeeds.
std::string CheckStopped(const Scenario& scenario, const Profile& profile, const CaseFolder& folder,
                         const Snapshot& bytesBefore, const Outcome& stopped, bool killed, const std::string& label)
{
    std::ostringstream problems;
    // Taken before any further command, because the listing below recovers the kit and would hide
    // what the run itself left.
    const Snapshot now = KitState(folder.kit);
    // A killed run could not put anything back, so the listing is what triggers recovery. Both end
    // states are accepted: a kill before the commit point leads back to the old kit, one after it
    // to the result.
    if (killed) {
        const Outcome listed = RunWith({"list", folder.kit.string()}, {"TMPDIR=" + folder.tmp.string()}, folder.logs);
        if (listed.exitStatus != 0)
            problems << "list after the kill ended with " << listed.exitStatus << ": " << listed.err << "\n";
        const Snapshot recovered = KitState(folder.kit);
        if (recovered != profile.before && recovered != profile.after)
            problems << "after recovery the kit is neither as it was nor the whole result:"
                     << Differences(profile.before, recovered) << "\n";
    } else if (stopped.exitStatus == 0) {
        // A run may survive a failed call and still report success, but then the kit must be the
        // same as after a run without faults.
        if (now != profile.after)
            problems << "exit 0, but the kit is not the result of a clean run:" << Differences(profile.after, now)
                     << "\n";
    } else if (stopped.exitStatus == 1) {
        // Compared by raw bytes and not by KitState, which leaves out the times in an archive and
        // a line of the run record: after a failure even those must be the old ones.
        if (FolderSnapshot(folder.kit) != bytesBefore)
            problems << "exit 1, but the kit is not byte-identical to before:" << Differences(profile.before, now)
                     << "\n"
                     << stopped.err << "\n";
    } else {
        problems << "exit status " << stopped.exitStatus << ": " << stopped.err << "\n";
    }
    // For a killed run this comes after the listing, which has had its chance to remove what the
    // dead run left in the temporary root.
    if (!Empty(folder.tmp))
        problems << "the temporary root is not empty\n";
    // Applies when the kit is back at its start and nothing was wrong so far. The same command
    // without a fault must then reach the full result, which shows that no lock or leftover stands
    // in its way.
    if (problems.str().empty() && KitState(folder.kit) == profile.before) {
        const Outcome again = RunWith(ArgsFor(scenario, folder.kit), {"TMPDIR=" + folder.tmp.string()}, folder.logs);
        if (again.exitStatus != 0 || KitState(folder.kit) != profile.after)
            problems << "a clean run afterwards failed (" << again.exitStatus << "): " << again.err << "\n";
    }
    return problems.str().empty() ? std::string() : label + ":\n" + problems.str();
}

TEST(FaultInjection, EveryFailedCallLeavesTheKitWholeOrAsItWasAndEveryKillIsRecovered)
{
    TempDir temp;
    const Templates templates(temp.path() / "templates");
    std::vector<std::function<std::string()>> jobs;
    // The jobs keep references to these elements, so the vector has to be complete before the
    // first job is made; a later push_back could move them.
    std::vector<Profile> profiles;
    for (std::size_t s = 0; s < kScenarios.size(); ++s)
        profiles.push_back(CleanRun(kScenarios[s], templates, temp.path() / ("clean-" + kScenarios[s].name)));
    // Stops when a template or a clean run failed, as its counts and snapshots are the measure for
    // all the cases that follow.
    ASSERT_FALSE(HasFailure());
    // The trims take entries out of the archive: a new archive is written.
    for (std::size_t s = 0; s < 2; ++s)
        ASSERT_NE(profiles[s].after.at("updateSite.zip"), profiles[s].before.at("updateSite.zip"));

    // Numbered on the main thread while the list is built, so cases that run at the same time have
    // separate folders.
    std::size_t caseNumber = 0;
    for (std::size_t s = 0; s < kScenarios.size(); ++s) {
        const Scenario& scenario = kScenarios[s];
        const Profile& profile = profiles[s];
        for (const std::string& kind : kKinds)
            for (long k = 1; k <= profile.counts.at(kind); ++k) {
                const fs::path root = temp.path() / std::to_string(caseNumber++);
                // The two errors of a full or failing disk, in turn.
                const int error = k % 2 == 0 ? ENOSPC : EIO;
                // The references name objects that outlive RunInParallel. The values that change
                // with the loops are copied, because the jobs run after the loops have ended.
                jobs.push_back([&scenario, &profile, &templates, root, kind, k, error] {
                    const CaseFolder folder(root);
                    Prepare(scenario, templates, folder);
                    // The snapshot is of this case's own copy and taken before the command starts,
                    // for the byte comparison after exit 1.
                    const Snapshot bytesBefore = FolderSnapshot(folder.kit);
                    const Outcome run =
                        RunFaulted(scenario, folder,
                                   {"VORLANE_FAULT_KIND=" + kind, "VORLANE_FAULT_AT=" + std::to_string(k),
                                    "VORLANE_FAULT_ERRNO=" + std::to_string(error)});
                    return CheckStopped(scenario, profile, folder, bytesBefore, run, false,
                                        scenario.name + " with " + kind + " #" + std::to_string(k) + " failing");
                });
            }
        // Guards the loop below: with no events counted it would make no kill cases, and the test
        // would pass without having tried one.
        ASSERT_GT(profile.counts.at("events"), 1);
        for (long n = 1; n <= profile.counts.at("events"); ++n) {
            const fs::path root = temp.path() / std::to_string(caseNumber++);
            jobs.push_back([&scenario, &profile, &templates, root, n] {
                const CaseFolder folder(root);
                Prepare(scenario, templates, folder);
                const Snapshot bytesBefore = FolderSnapshot(folder.kit);
                const Outcome run = RunWith(ArgsFor(scenario, folder.kit),
                                            {"TMPDIR=" + folder.tmp.string(), Preload(), kSanitizerOptions,
                                             "VORLANE_KILL_AT=" + std::to_string(n)},
                                            folder.logs);
                // A run that ended in another way did not reach event n, so its state says nothing
                // about recovery and is not examined further.
                if (run.exitStatus != 128 + SIGKILL)
                    return scenario.name + " was not killed at journal event " + std::to_string(n) + "\n";
                return CheckStopped(scenario, profile, folder, bytesBefore, run, true,
                                    scenario.name + " killed at journal event " + std::to_string(n));
            });
        }
    }
    std::cout << "fault-injection cases: " << jobs.size() << "\n";
    // The threads have ended when this returns, so the failures are recorded on the main thread.
    const std::vector<std::string> failures = RunInParallel(jobs);
    for (const std::string& failure : failures)
        ADD_FAILURE() << failure;
}

// A new folder as a trim into it leaves it: the archive by its entries.
Snapshot OutputState(const fs::path& output)
{
    // An empty snapshot stands for a folder that does not exist. An existing one has at least the
    // updateSite.zip entry set below, so the two cannot be confused.
    if (!fs::exists(output))
        return {};
    Snapshot state = FolderSnapshot(output);
    std::string entries;
    for (const auto& [name, size] : EntrySizes(output / "updateSite.zip"))
        entries += name + " " + std::to_string(size) + "\n";
    state["updateSite.zip"] = entries;
    return state;
}

// What a trim into a new folder left beside it that is not the folder.
std::string StagingLeft(const fs::path& parent)
{
    // Looks at the direct children of parent only. In a case folder these are kit, tmp, logs and
    // possibly out, none of which begins with ".vorlane", so a match was put there by a run.
    std::string left;
    for (const auto& entry : fs::directory_iterator(parent))
        if (entry.path().filename().string().starts_with(".vorlane"))
            left += " " + entry.path().filename().string();
    return left;
}

TEST(FaultInjection, ATrimIntoANewFolderMakesItWholeOrNotAtAllAndLeavesTheKitAsItIs)
{
    TempDir temp;
    const Templates templates(temp.path() / "templates");
    std::vector<std::function<std::string()>> jobs;
    // The whole new folder of each engine's clean run, kept for the jobs.
    std::map<std::string, Snapshot> wholeFolders;
    for (const char* engine : {"direct", "tools"}) {
        // Two arguments are left empty: the second is for the kit, as in the other scenarios, and
        // the last is for the output folder, which argsIn sets.
        const Scenario scenario{
            std::string("output-") + engine, false, {"trim", "", "Opt.A", "--yes", "--engine", engine, "--output", ""}};
        auto argsIn = [scenario](const CaseFolder& folder) {
            std::vector<std::string> args = ArgsFor(scenario, folder.kit);
            // The output folder lies beside the kit, at root/out, which is where each job looks
            // for it later. It must be the last argument for back() to hit it.
            args.back() = (folder.kit.parent_path() / "out").string();
            return args;
        };
        const CaseFolder clean(temp.path() / ("clean-" + scenario.name));
        Prepare(scenario, templates, clean);
        const fs::path countsFile = clean.logs / "counts";
        const Outcome cleanRun = RunWith(argsIn(clean),
                                         {"TMPDIR=" + clean.tmp.string(), Preload(), kSanitizerOptions,
                                          "VORLANE_FAULT_COUNTS=" + countsFile.string()},
                                         clean.logs);
        ASSERT_EQ(cleanRun.exitStatus, 0) << cleanRun.err;
        // The jobs keep a reference to this snapshot. Elements of a std::map stay where they are
        // when the other engine's entry is inserted, so the reference holds until the jobs have
        // run.
        const Snapshot& whole = wholeFolders[engine] = OutputState(clean.kit.parent_path() / "out");
        ASSERT_FALSE(whole.empty());
        std::map<std::string, long> counts;
        std::istringstream lines(ReadFile(countsFile));
        std::string kind;
        long count = 0;
        while (lines >> kind >> count)
            counts[kind] = count;

        // run: the environment of one case; killed: whether it is killed.
        auto addCase = [&, scenario](std::vector<std::string> fault, bool killed, const std::string& label) {
            // The list grows by one with each case and goes on growing for the second engine, so
            // its size is a folder name not used before.
            const fs::path root = temp.path() / std::to_string(jobs.size());
            // Copies the scenario, the fault and argsIn, because they belong to an iteration that
            // is over when the jobs start. Only the templates and the expected folder are shared.
            jobs.push_back([=, &templates, &whole] {
                const CaseFolder folder(root);
                Prepare(scenario, templates, folder);
                const Snapshot kitBefore = FolderSnapshot(folder.kit);
                std::vector<std::string> env = {"TMPDIR=" + folder.tmp.string(), Preload(), kSanitizerOptions};
                env.insert(env.end(), fault.begin(), fault.end());
                const Outcome run = RunWith(argsIn(folder), env, folder.logs);
                std::ostringstream problems;
                // Looked at before the listing, so that it shows what the run itself made.
                const Snapshot made = OutputState(root / "out");
                if (killed && run.exitStatus != 128 + SIGKILL)
                    problems << "not killed (" << run.exitStatus << ")\n";
                if (!killed && run.exitStatus != 0 && run.exitStatus != 1)
                    problems << "exit status " << run.exitStatus << ": " << run.err << "\n";
                // A failed run must leave no new folder. A killed one may leave it, if the kill
                // came after the folder was put in place, but the next check then requires it to
                // be whole.
                if (!killed && !made.empty() && run.exitStatus != 0)
                    problems << "failed, but the new folder is there\n";
                if (!made.empty() && made != whole)
                    problems << "the new folder is not whole:" << Differences(whole, made) << "\n";
                if (!killed && run.exitStatus == 0 && made.empty())
                    problems << "exit 0 without the new folder\n";
                // Holds for success, failure and kill alike, and is tested before the listing can
                // touch the kit.
                if (FolderSnapshot(folder.kit) != kitBefore)
                    problems << "the kit changed\n";
                // The next command on the kit removes what a dead run left beside it.
                const Outcome listed =
                    RunWith({"list", folder.kit.string()}, {"TMPDIR=" + folder.tmp.string()}, folder.logs);
                if (listed.exitStatus != 0)
                    problems << "list afterwards: " << listed.exitStatus << " " << listed.err << "\n";
                if (const std::string left = StagingLeft(root); !left.empty())
                    problems << "left beside the new folder after the next command:" << left << "\n";
                if (!Empty(folder.tmp))
                    problems << "the temporary root is not empty\n";
                return problems.str().empty() ? std::string() : label + ":\n" + problems.str() + run.err;
            });
        };
        for (const std::string& faultKind : kKinds)
            for (long k = 1; k <= counts.at(faultKind); ++k)
                addCase({"VORLANE_FAULT_KIND=" + faultKind, "VORLANE_FAULT_AT=" + std::to_string(k),
                         "VORLANE_FAULT_ERRNO=" + std::to_string(k % 2 == 0 ? ENOSPC : EIO)},
                        false, scenario.name + " with " + faultKind + " #" + std::to_string(k) + " failing");
        ASSERT_GT(counts.at("events"), 1);
        for (long n = 1; n <= counts.at("events"); ++n)
            addCase({"VORLANE_KILL_AT=" + std::to_string(n)}, true,
                    scenario.name + " killed at event " + std::to_string(n));
    }
    std::cout << "output fault-injection cases: " << jobs.size() << "\n";
    for (const std::string& failure : RunInParallel(jobs))
        ADD_FAILURE() << failure;
}

// After a run whose faults never stop (a failing disk): what the run said
// is what it left. Exit 1 is a kit exactly as it was; exit 6 names what is
// left and the next command (a clean listing) puts it right; exit 0 is the
// whole result once the next command has removed what could not go.
std::string CheckStickyFault(const Profile& profile, const CaseFolder& folder, const Snapshot& bytesBefore,
                             const Outcome& stopped, const std::string& label)
{
    std::ostringstream problems;
    // Either phrase counts as the claim that the kit is as it was. These checks follow the wording
    // of the messages, so a change of the text has to be made here too.
    const bool putBack = stopped.err.find("put back as it was") != std::string::npos ||
                         stopped.err.find("nothing was changed") != std::string::npos;
    // The phrase must be followed by this case's kit path, so a message that names another folder
    // as left does not count.
    const bool notWhole = stopped.err.find("the kit is not whole (left: " + folder.kit.string()) != std::string::npos;
    // Decides which state the next command must reach: a message that points to the restore
    // command goes with the finished result, one without it goes with the kit from before the run.
    const bool byRestore = stopped.err.find("'vorlane-cli restore ") != std::string::npos;
    if (stopped.exitStatus == 1 && !putBack)
        problems << "exit 1 without saying that the kit is as it was: " << stopped.err;
    if (stopped.exitStatus == 1 && FolderSnapshot(folder.kit) != bytesBefore)
        problems << "exit 1, but the kit is not byte-identical to before:"
                 << Differences(profile.before, KitState(folder.kit)) << "\n"
                 << stopped.err;
    // The message has to name what is left and must not also say that the kit was put back, as the
    // two contradict each other.
    if (stopped.exitStatus == 6 && (!notWhole || putBack))
        problems << "exit 6 without naming what is left: " << stopped.err;
    if (stopped.exitStatus != 0 && stopped.exitStatus != 1 && stopped.exitStatus != 6)
        problems << "exit status " << stopped.exitStatus << ": " << stopped.err;
    // The message is sentences on one line: none run together, none doubled blanks.
    if (stopped.err.find("  ") != std::string::npos || stopped.err.find(".;") != std::string::npos)
        problems << "a message that runs its sentences together: " << stopped.err;
    // Runs without the fault library, as if the disk worked again, so it can finish what the run
    // could not. The state compared below is the one after it.
    const Outcome listed = RunWith({"list", folder.kit.string()}, {"TMPDIR=" + folder.tmp.string()}, folder.logs);
    const Snapshot now = KitState(folder.kit);
    if (listed.exitStatus != 0)
        problems << "list afterwards ended with " << listed.exitStatus << ": " << listed.err;
    else if (stopped.exitStatus == 0 && now != profile.after)
        problems << "exit 0, and after the next command the kit is not the result:" << Differences(profile.after, now)
                 << "\n";
    else if (stopped.exitStatus == 6 && now != (byRestore ? profile.after : profile.before))
        problems << "exit 6, and the next command did not put the kit right:"
                 << Differences(byRestore ? profile.after : profile.before, now) << "\n"
                 << stopped.err << "\n"
                 << listed.err;
    if (!Empty(folder.tmp))
        problems << "the temporary root is not empty after the next command\n";
    return problems.str().empty() ? std::string() : label + ":\n" + problems.str();
}

TEST(FaultInjection, AFaultThatNeverStopsIsToldAsItIsAndTheNextCommandPutsTheKitRight)
{
    TempDir temp;
    const Templates templates(temp.path() / "templates");
    std::vector<Profile> profiles;
    for (std::size_t s = 0; s < kScenarios.size(); ++s)
        profiles.push_back(CleanRun(kScenarios[s], templates, temp.path() / ("clean-" + kScenarios[s].name)));
    // The loops below read their limits from these profiles, so a failed clean run ends the test
    // here.
    ASSERT_FALSE(HasFailure());
    std::vector<std::function<std::string()>> jobs;
    std::size_t caseNumber = 0;
    // From the k-th call of the kind on, every one fails: the run's own
    // step, and then its undo too (before and after its commit point).
    for (std::size_t s = 0; s < kScenarios.size(); ++s)
        for (const std::string kind : {"unlink", "rename", "sync", "write"})
            for (long k = 1; k <= profiles[s].counts.at(kind); ++k) {
                const fs::path root = temp.path() / ("sticky" + std::to_string(caseNumber++));
                // The references are bound to the elements themselves because s changes before the
                // job runs. No error number is passed, so the library uses its own default.
                jobs.push_back([&scenario = kScenarios[s], &profile = profiles[s], &templates, root, kind, k] {
                    const CaseFolder folder(root);
                    Prepare(scenario, templates, folder);
                    const Snapshot bytesBefore = FolderSnapshot(folder.kit);
                    // With k = 2, the first call of the kind succeeds and the second and all later
                    // ones fail, including those the program makes to undo its work.
                    const Outcome run = RunFaulted(scenario, folder,
                                                   {"VORLANE_FAULT_KIND=" + kind,
                                                    "VORLANE_FAULT_AT=" + std::to_string(k), "VORLANE_FAULT_STICKY=1"});
                    return CheckStickyFault(profile, folder, bytesBefore, run,
                                            scenario.name + " with every " + kind + " from #" + std::to_string(k) +
                                                " failing");
                });
            }
    std::cout << "sticky-fault cases: " << jobs.size() << "\n";
    for (const std::string& failure : RunInParallel(jobs))
        ADD_FAILURE() << failure;
}

// An I/O error on the kit folder itself: its open, its lock, its listing or
// a look at it (every one, or only the second: the one that finds the kit
// folder, which would otherwise take the folder above for the kit). A failure
// (1) that names the call and the reason, never "not a kit" (2), "busy" (3)
// or "nothing to do" (4), and the kit is untouched.
TEST(FaultInjection, AnIOErrorOnTheKitFolderIsAFailureThatNamesTheCall)
{
    TempDir temp;
    const Templates templates(temp.path() / "templates");
    struct Case {
        // An index into kScenarios, so 0 is the direct trim, 1 the trim with tools, 2 the restore
        // and 3 the clean.
        std::size_t scenario;
        std::string kind;
        int error;
        std::string named; // the call, as the message says it
        int onlyAt = 0;    // only the call with this number fails (0: every one)
    };
    // The system's own texts for EIO and ENOSPC in the default locale; the program is expected to
    // add them to its message.
    const std::string io = "Input/output error";
    const std::string full = "No space left on device";
    const std::vector<Case> cases = {
        {0, "open", EIO, "cannot open the kit folder"},
        {0, "open", ENOSPC, "cannot open the kit folder"},
        {0, "lock", EIO, "cannot lock the kit folder"},
        {0, "lock", ENOSPC, "cannot lock the kit folder"},
        {0, "opendir", EIO, "cannot list the folder"},
        {0, "readdir", EIO, "cannot list the folder"},
        {0, "stat", EIO, "cannot look at"},
        {1, "lock", EIO, "cannot lock the kit folder"},
        {2, "open", EIO, "cannot open the kit folder"},
        {2, "open", ENOSPC, "cannot open the kit folder"},
        {2, "lock", EIO, "cannot lock the kit folder"},
        {2, "lock", ENOSPC, "cannot lock the kit folder"},
        {2, "opendir", EIO, "cannot list the folder"},
        {2, "readdir", EIO, "cannot list the folder"},
        {2, "stat", EIO, "cannot look at"},
        {0, "stat", EIO, "cannot look at", 2},
        {2, "stat", EIO, "cannot look at", 2},
        {3, "stat", EIO, "cannot look at", 2},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Scenario& scenario = kScenarios[c.scenario];
        const std::string label = scenario.name + " with " + c.kind + " of the kit folder failing (" +
                                  std::to_string(c.error) +
                                  (c.onlyAt == 0 ? "" : ", call " + std::to_string(c.onlyAt)) + ")";
        const CaseFolder folder(temp.path() / std::to_string(i));
        Prepare(scenario, templates, folder);
        const Snapshot before = FolderSnapshot(folder.kit);
        // The path limits the fault to calls on the kit folder. With onlyAt 0 it begins at call 1
        // and the sticky setting keeps it going; with onlyAt 2 the first call succeeds and the
        // second alone fails.
        std::vector<std::string> faults = {
            "VORLANE_FAULT_KIND=" + c.kind, "VORLANE_FAULT_AT=" + std::to_string(c.onlyAt == 0 ? 1 : c.onlyAt),
            "VORLANE_FAULT_PATH=" + folder.kit.string(), "VORLANE_FAULT_ERRNO=" + std::to_string(c.error)};
        if (c.onlyAt == 0)
            faults.emplace_back("VORLANE_FAULT_STICKY=1");
        const Outcome run = RunFaulted(scenario, folder, faults);
        EXPECT_EQ(run.exitStatus, 1) << label << ": " << run.err;
        // Call and folder must stand together, as in "cannot lock the kit folder /tmp/x/kit", so a
        // message about another folder does not pass.
        EXPECT_NE(run.err.find(c.named + " " + folder.kit.string()), std::string::npos) << label << ": " << run.err;
        EXPECT_NE(run.err.find(c.error == EIO ? io : full), std::string::npos) << label << ": " << run.err;
        EXPECT_EQ(run.err.find("busy"), std::string::npos) << label << ": " << run.err;
        EXPECT_EQ(run.err.find("nothing to"), std::string::npos) << label << ": " << run.err;
        // The record (of the trimmed kit) and the files are as they were.
        EXPECT_EQ(FolderSnapshot(folder.kit), before) << label;
        EXPECT_TRUE(Empty(folder.tmp)) << label;
    }
}

// A power loss keeps the changes to a folder in any order until the folder
// is synced. The restore's clean-up syncs each set-aside folder after its
// files go and before its mark does, so every state a power loss can leave
// is one the next command removes.
TEST(PowerLoss, ARestoresCleanUpSyncsBeforeItsMarkGoesAndTheNextCommandRemovesWhatACrashLeft)
{
    TempDir temp;
    const Templates templates(temp.path() / "templates");
    const Scenario& restore = kScenarios[2];
    const Profile profile = CleanRun(restore, templates, temp.path() / "clean");
    ASSERT_FALSE(HasFailure());
    {
        const CaseFolder folder(temp.path() / "traced");
        Prepare(restore, templates, folder);
        const fs::path trace = folder.logs / "trace";
        // No fault is set; the library writes the calls to the trace in order, one per line, such
        // as "unlink" or "sync" followed by a path.
        const Outcome run = RunFaulted(restore, folder, {"VORLANE_FAULT_TRACE=" + trace.string()});
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        const std::vector<std::string> lines = LinesOf(ReadFile(trace));
        std::size_t folders = 0;
        for (std::size_t markAt = 0; markAt < lines.size(); ++markAt) {
            const std::string suffix = "/" + std::string(kPrivateFolderMark);
            // The line that removes the mark of a set-aside folder is the point to look back from:
            // the removals of files and the sync must both come before it.
            if (!lines[markAt].starts_with("unlink ") || !lines[markAt].ends_with(suffix) ||
                lines[markAt].find(std::string(kSetAsidePrefix)) == std::string::npos)
                continue;
            ++folders;
            // Takes off "unlink " (7 characters) in front and the mark's name behind. If the mark
            // were "M", "unlink /k/P/M" has 13 characters, and 13 - 7 - 2 = 4 leaves "/k/P".
            const std::string setAside = lines[markAt].substr(7, lines[markAt].size() - 7 - suffix.size());
            std::size_t lastFile = 0;
            // Needed beside lastFile, whose start value 0 is also the index of a real line.
            bool anyFile = false;
            for (std::size_t i = 0; i < markAt; ++i)
                if (lines[i].starts_with("unlink " + setAside + "/")) {
                    lastFile = i;
                    anyFile = true;
                }
            ASSERT_TRUE(anyFile) << setAside;
            // Searches from the last removed file up to the mark. A sync before that removal is
            // not counted, since it would not cover it, and find returns the end of the range when
            // there is none.
            const auto synced = std::find(lines.begin() + static_cast<std::ptrdiff_t>(lastFile),
                                          lines.begin() + static_cast<std::ptrdiff_t>(markAt), "sync " + setAside);
            EXPECT_NE(synced, lines.begin() + static_cast<std::ptrdiff_t>(markAt))
                << setAside << ": its mark goes before the removal of its files is synced";
        }
        // Also proves that the loop recognized something; without matching lines the checks inside
        // it would not have run.
        EXPECT_EQ(folders, 2u) << "the archive's and the manifest's set-aside folders";
    }

    // The states a crash during the clean-up can leave in a set-aside folder
    // of the kit folder and of its deploy folder.
    struct Case {
        std::string name;
        // Paths relative to the set-aside folder. One with a slash, such as "sub/file", puts a
        // folder inside it, which is what the refused case needs.
        std::vector<std::string> files;
        bool mark;
        bool removed; // by the next command; else the kit is refused, unchanged
    };
    const std::vector<Case> cases = {
        {"all files and the mark", {"updateSite.zip", ".Copy of updateSite.zip.vorlane-run"}, true, true},
        {"one file and the mark", {"updateSite.zip"}, true, true},
        {"the mark alone", {}, true, true},
        {"nothing", {}, false, true},
        {"files without the mark (an older version's order)", {"updateSite.zip"}, false, true},
        {"a folder without the mark", {"sub/file"}, false, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const CaseFolder folder(temp.path() / ("state" + std::to_string(i)));
        Prepare(restore, templates, folder);
        // A real restore comes first, so the kit is in its finished state and the folders made by
        // hand below are its one difference.
        ASSERT_EQ(RunWith(ArgsFor(restore, folder.kit), {"TMPDIR=" + folder.tmp.string()}, folder.logs).exitStatus, 0);
        ASSERT_EQ(KitState(folder.kit), profile.after);
        for (const fs::path& parent : {folder.kit, folder.kit / "deploy"}) {
            const fs::path setAside = parent / (std::string(kSetAsidePrefix) + "Ab12Cd");
            fs::create_directories(setAside);
            for (const std::string& file : c.files) {
                fs::create_directories((setAside / file).parent_path());
                WriteFile(setAside / file, "set aside");
            }
            if (c.mark)
                WriteFile(setAside / std::string(kPrivateFolderMark), "");
        }
        const Snapshot crashed = FolderSnapshot(folder.kit);
        const Outcome listed = RunWith({"list", folder.kit.string()}, {"TMPDIR=" + folder.tmp.string()}, folder.logs);
        if (c.removed) {
            EXPECT_EQ(listed.exitStatus, 0) << c.name << ": " << listed.err;
            EXPECT_EQ(KitState(folder.kit), profile.after) << c.name;
        } else {
            // A folder without a mark that holds another folder is not taken for a leftover of a
            // run. The command must stop with 6 and leave both places untouched.
            EXPECT_EQ(listed.exitStatus, 6) << c.name << ": " << listed.err;
            EXPECT_NE(listed.err.find("cannot recover: "), std::string::npos) << c.name << ": " << listed.err;
            EXPECT_EQ(FolderSnapshot(folder.kit), crashed) << c.name;
        }
    }
}

TEST(ArchiveKept, ARemovalThatTakesNoEntryKeepsTheArchiveAndItsBackupIsASecondName)
{
    for (const char* engine : {"direct", "tools"}) {
        // Declared inside the loop, so each engine starts in an empty folder.
        TempDir temp;
        const CaseFolder folder(temp.path());
        // No prefix of "org.a" selects a file: nothing leaves the archive.
        WriteKit(folder.kit,
                 ManifestXml({Feature("Opt.A", "A").Requires("org.a"),
                              Feature("Keep.B", "B").Requires("net.beta.core.feature")}),
                 {{"plugins/net.beta.core_1.jar", "plug-in of b"}, {"site.xml", "<site/>"}});
        const Snapshot before = FolderSnapshot(folder.kit);
        const Outcome trimmed = RunWith({"trim", folder.kit.string(), "Opt.A", "--yes", "--engine", engine},
                                        {"TMPDIR=" + folder.tmp.string()}, folder.logs);
        ASSERT_EQ(trimmed.exitStatus, 0) << engine << ": " << trimmed.err;
        EXPECT_NE(trimmed.err.find("the archive was kept as it was"), std::string::npos) << trimmed.err;
        EXPECT_NE(trimmed.err.find("is a second name of the same file"), std::string::npos) << trimmed.err;
        EXPECT_EQ(ReadFile(folder.kit / "updateSite.zip"), before.at("updateSite.zip")) << engine;
        // True when both names lead to the same file on disk, which equal content alone would not
        // show.
        EXPECT_TRUE(fs::equivalent(folder.kit / "updateSite.zip", folder.kit / "Copy of updateSite.zip")) << engine;
        // The trim still did its work: the manifest changed although the archive did not.
        EXPECT_NE(ReadFile(folder.kit / "deploy" / "install.xml"), before.at("deploy/install.xml")) << engine;
        EXPECT_TRUE(Empty(folder.tmp)) << engine;

        const Outcome restored =
            RunWith({"restore", folder.kit.string(), "--yes"}, {"TMPDIR=" + folder.tmp.string()}, folder.logs);
        ASSERT_EQ(restored.exitStatus, 0) << engine << ": " << restored.err;
        // Compared by bytes, including the archive, which is possible because no run packed it
        // anew.
        EXPECT_EQ(FolderSnapshot(folder.kit), before) << engine;
    }
}

TEST(Recovery, AKitChangedByHandSinceTheCrashIsRefusedAndLeftAlone)
{
    TempDir temp;
    const Templates templates(temp.path() / "templates");
    // Killed at the first event after which the new archive is in place
    // and the original only under its backup name; then that is deleted by hand.
    const CaseFolder folder(temp.path() / "case");
    // Kills at event 1, 2 and so on until the archive's bytes differ from the original. A run that
    // ends before its event is not killed and fails the assertion on the exit status, so the
    // search cannot go on past the last event.
    for (int event = 1;; ++event) {
        ASSERT_LT(event, 40) << "no kill left the new archive in place";
        // Each try starts from a fresh kit; the one from the previous kill still has its journal.
        fs::remove_all(folder.kit);
        Prepare(kScenarios[0], templates, folder);
        const std::string original = ReadFile(folder.kit / "updateSite.zip");
        const Outcome killed = RunWith(
            ArgsFor(kScenarios[0], folder.kit),
            {"TMPDIR=" + folder.tmp.string(), Preload(), kSanitizerOptions, "VORLANE_KILL_AT=" + std::to_string(event)},
            folder.logs);
        ASSERT_EQ(killed.exitStatus, 128 + SIGKILL) << "event " << event << ": " << killed.err;
        if (ReadFile(folder.kit / "updateSite.zip") != original)
            break;
    }
    // The backup was the last copy of the original archive, so recovery can no longer put the kit
    // back.
    fs::remove(folder.kit / "Copy of updateSite.zip");
    const Snapshot changed = KitState(folder.kit);
    // The journal makes a command attempt recovery at all; without it the refusals below would not
    // be tested.
    ASSERT_TRUE(changed.contains(".vorlane-journal"));

    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"list", folder.kit.string()}, ArgsFor(kScenarios[0], folder.kit),
          std::vector<std::string>{"restore", folder.kit.string(), "--yes"}}) {
        const Outcome refused = RunWith(command, {"TMPDIR=" + folder.tmp.string()}, folder.logs);
        EXPECT_EQ(refused.exitStatus, 6) << command[0] << ": " << refused.err;
        EXPECT_NE(refused.err.find("cannot recover: "), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("changed by hand"), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("Nothing was changed"), std::string::npos) << refused.err;
        // Also keeps the loop valid: each command must leave the state unchanged, so the next one
        // meets the same damaged kit.
        EXPECT_EQ(KitState(folder.kit), changed) << command[0];
    }
}

// Runs args with standard output and error going to pipes whose reader
// takes at most limit bytes of each (error first) and then closes them.
Outcome RunWithClosingReaders(const std::vector<std::string>& args, const std::string& tmp, std::size_t limit)
{
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        return {};
    std::vector<std::string> argv = {VORLANE_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp;
    for (std::string& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    // A minimal environment instead of the inherited one. PATH is passed on because the tools
    // engine finds zip and unzip there.
    std::vector<std::string> env = {"TMPDIR=" + tmp, "PATH=" + std::string(getenv("PATH"))};
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The child must not keep the reading ends: while it held one itself, the pipe would still
    // have a reader and its writes would not fail after the test closes its end.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The test's own copies of the writing ends have to go, or read() would wait for more after
    // the program has ended.
    close(out[1]);
    close(err[1]);
    Outcome outcome;
    for (const int fd : {err[0], out[0]}) {
        std::size_t taken = 0;
        char buffer[256];
        while (spawned == 0 && taken < limit) {
            // Asks for no more than is left of the limit: with limit 40 and 30 bytes read, the
            // next request is for 10. With limit 0 nothing is read and the pipe is closed at once.
            const ssize_t got = read(fd, buffer, std::min(sizeof buffer, limit - taken));
            if (got <= 0)
                break;
            // Bytes of both streams are gathered in err, those of standard error first.
            outcome.err.append(buffer, static_cast<std::size_t>(got));
            taken += static_cast<std::size_t>(got);
        }
        // Closed before the wait, so the program may still be running and can find its reader gone
        // in the middle of its output.
        close(fd);
    }
    if (spawned != 0)
        return outcome;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program ended by SIGPIPE (13) would give 141, which is not among the statuses the test
    // accepts.
    outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}

TEST(ClosedOutput, ATrimWhoseReadersGoAwayIsWholeOrNotDoneAndNeverKilled)
{
    TempDir temp;
    const Templates templates(temp.path() / "templates");
    // The first two scenarios are the trims, direct and tools.
    const std::vector<Scenario> trims(kScenarios.begin(), kScenarios.begin() + 2);
    for (const Scenario& scenario : trims) {
        const Profile profile = CleanRun(scenario, templates, temp.path() / ("clean-" + scenario.name));
        for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{40}}) {
            for (const bool json : {false, true}) {
                const std::string label = scenario.name + " with readers closing after " + std::to_string(limit) +
                                          " bytes" + (json ? " (json)" : "");
                // Limit and format are part of the name, such as "trim-direct40j", so the
                // combinations do not share a folder.
                const CaseFolder folder(temp.path() / (scenario.name + std::to_string(limit) + (json ? "j" : "")));
                Prepare(scenario, templates, folder);
                std::vector<std::string> args = ArgsFor(scenario, folder.kit);
                if (json)
                    args.push_back("--json");
                const Outcome run = RunWithClosingReaders(args, folder.tmp.string(), limit);
                // 5: trimmed, but the result could not be written.
                EXPECT_TRUE(run.exitStatus == 0 || run.exitStatus == 1 || run.exitStatus == 5)
                    << label << ": " << run.exitStatus;
                const Snapshot now = KitState(folder.kit);
                // Exit 1 must mean an unchanged kit. Both 0 and 5 must mean the full result, as a
                // report that could not be written does not undo the trim.
                EXPECT_TRUE(run.exitStatus == 1 ? now == profile.before : now == profile.after) << label;
                EXPECT_TRUE(Empty(folder.tmp)) << label;
            }
        }
    }
}

} // namespace
} // namespace vorlane::test
