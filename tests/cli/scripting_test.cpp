// What a script around vorlane-cli relies on: an exit status per outcome,
// the same for every command; one JSON object per run in the documented
// vocabulary, failures included; ids from files, standard input, patterns
// and --keep; and a Ctrl-C that stops the shell loop around it.

#include "cli/cli_process.h"
#include "cli/json_vocabulary.h"
#include "cli/test_kit.h"
#include "operation/kit_lock.h"
#include "operation/selection_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <ostream>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

using Json = nlohmann::ordered_json;

const ArchiveEntries kSite{
    {"site.xml", "<site/>\n"},
    {"features/org.sample.charts.feature_1.0.jar", std::string(120, 'c')},
    {"plugins/org.sample.charts_1.0.jar", std::string(300, 'p')},
    {"features/org.sample.help.feature_1.0.jar", "help feature\n"},
    {"features/org.sample.reports.feature_1.0.jar", "reports feature\n"},
    {"features/org.sample.samples.feature_1.0.jar", "samples feature\n"},
    {"plugins/org.sample.help_1.0.jar", "help\n"},
    {"plugins/org.sample.reports_1.0.jar", "reports\n"},
    {"plugins/org.sample.samples_1.0.jar", "samples\n"},
};

void WriteFourFeatureKit(const fs::path& folder)
{
    WriteKit(folder,
             ManifestXml({Feature("x.charts", "Charts").Requires("org.sample.charts.feature"),
                          Feature("x.help", "Help").Requires("org.sample.help.feature"),
                          Feature("x.reports", "Reports").Requires("org.sample.reports.feature"),
                          Feature("x.samples", "Samples").Requires("org.sample.samples.feature")}),
             kSite);
}

std::vector<std::string> IdsOf(const Json& features)
{
    std::vector<std::string> ids;
    for (const auto& feature : features)
        ids.push_back(feature.at("id"));
    return ids;
}

struct Step {
    const char* description;
    std::vector<std::string> args; // KIT stands for the kit folder; --json is added
    int exitStatus;
    const char* shape; // the documented example the output has: list, plan, trim, restore, check, error
    const char* code;  // the error's code, for an error
    bool holdLock = false;
    bool changesKit = false; // run with --json only: the kit is not the same for a second run
};

// One kit taken through every command and outcome in turn, each step with
// --json and without: the status tells the outcome, standard output holds
// one object of the documented shape, standard error one line per error.
TEST(ScriptingOutcomes, EachCommandAndOutcomeHasItsStatusAndDocumentedShape)
{
    TempDir kit;
    WriteFourFeatureKit(kit.path());
    WriteFile(kit.path() / "empty.txt", "");
    WriteFile(kit.path() / "comments.txt", "# nothing chosen this release\n\n");
    const Step steps[] = {
        {"list", {"list", "KIT"}, 0, "list", ""},
        {"list of nothing", {"list", "KIT/missing"}, 2, "error", "not-a-kit"},
        {"list with an id", {"list", "KIT", "x.help"}, 2, "error", "usage"},
        {"check", {"check", "KIT"}, 0, "check", ""},
        {"check of nothing", {"check", "KIT/missing"}, 2, "error", "not-a-kit"},
        {"diff of a kit and itself", {"diff", "KIT", "KIT"}, 0, "diff", ""},
        {"clean with nothing to clean", {"clean", "KIT", "-y"}, 4, "error", "nothing-to-do"},
        {"plan", {"plan", "KIT", "x.help", "x.charts"}, 0, "plan", ""},
        {"plan by pattern", {"plan", "KIT", "--match", "x.*s"}, 0, "plan", ""},
        {"plan of an unknown id", {"plan", "KIT", "x.help", "x.nothing"}, 2, "error", "unknown-ids"},
        {"plan skipping an unknown id", {"plan", "KIT", "x.help", "x.nothing", "--skip-unknown"}, 0, "plan", ""},
        {"plan skipping every id", {"plan", "KIT", "x.nothing", "--skip-unknown"}, 4, "nothing-to-do", "nothing-to-do"},
        {"plan keeping everything", {"plan", "KIT", "--keep", "--match", "x.*"}, 4, "nothing-to-do", "nothing-to-do"},
        {"plan from a missing file", {"plan", "KIT", "--ids-from", "KIT/none.txt"}, 2, "error", "bad-selection"},
        {"plan from a file without ids", {"plan", "KIT", "--ids-from", "KIT/empty.txt"}, 2, "error", "bad-selection"},
        {"trim keeping what a file without ids names",
         {"trim", "KIT", "--keep", "--ids-from", "KIT/comments.txt", "-y"},
         2,
         "error",
         "bad-selection"},
        {"plan from an empty standard input", {"plan", "KIT", "--ids-from", "-"}, 2, "error", "bad-selection"},
        {"trim from an empty standard input beside an id",
         {"trim", "KIT", "x.help", "--ids-from", "-", "-y"},
         2,
         "error",
         "bad-selection"},
        {"trim without a terminal or --yes", {"trim", "KIT", "x.help"}, 2, "error", "needs-yes"},
        {"trim --dry-run", {"trim", "KIT", "x.help", "--dry-run"}, 0, "plan", ""},
        {"trim of a busy kit", {"trim", "KIT", "x.help", "-y"}, 3, "error", "busy", true},
        {"trim", {"-qy", "trim", "KIT", "x.help"}, 0, "trim", "", false, true},
        {"trim again", {"trim", "KIT", "x.help", "-y"}, 4, "nothing-to-do", "nothing-to-do"},
        {"plan of a removed and a kept id", {"plan", "KIT", "x.help", "x.charts"}, 0, "plan", ""},
        {"clean --dry-run", {"clean", "KIT", "--dry-run"}, 0, "clean", ""},
        {"clean of a busy kit", {"clean", "KIT", "-y"}, 3, "error", "busy", true},
        {"restore of a busy kit", {"restore", "KIT", "-y"}, 3, "error", "busy", true},
        {"restore --dry-run", {"restore", "KIT", "--dry-run"}, 0, "restore", ""},
        {"restore", {"restore", "KIT", "-y"}, 0, "restore", "", false, true},
        {"restore with no run left to undo", {"restore", "KIT", "-y"}, 4, "error", "nothing-to-do"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.description);
        std::vector<std::string> args;
        for (const std::string& arg : step.args)
            args.push_back(arg.starts_with("KIT") ? kit.folder() + arg.substr(std::min<std::size_t>(4, arg.size()))
                                                  : arg);
        // The text run first: it must change nothing where it fails.
        for (const bool json : {false, true}) {
            if (!json && step.changesKit)
                continue;
            if (json)
                args.push_back("--json");
            std::optional<Result<KitLock>> lock;
            if (step.holdLock)
                lock.emplace(KitLock::TryAcquire(kit.folder()));
            const auto before = FolderSnapshot(kit.path());
            const ProgramRun run = RunCli(args);
            EXPECT_EQ(run.exitStatus, step.exitStatus) << run.err << run.out;
            const bool failed =
                std::string_view(step.shape) == "error" || std::string_view(step.shape) == "nothing-to-do";
            if (failed) {
                EXPECT_EQ(FolderSnapshot(kit.path()), before) << "a failure changes nothing";
                // One error line; a usage error adds where to look.
                std::vector<std::string> errors;
                for (const std::string& line : LinesOf(run.err))
                    if (line.starts_with("vorlane-cli: "))
                        errors.push_back(line);
                EXPECT_EQ(errors.size(), 1u) << run.err;
                if (std::string_view(step.code) == "usage") {
                    EXPECT_TRUE(run.err.ends_with("\nTry 'vorlane-cli --help'.\n")) << run.err;
                }
            }
            if (!json) {
                EXPECT_EQ(run.out.empty(), failed) << run.out;
                continue;
            }
            ASSERT_TRUE(Json::accept(run.out)) << run.out;
            const Json object = Json::parse(run.out);
            EXPECT_EQ(ShapeDifference(object, DocumentedExample(step.shape)), "") << run.out;
            EXPECT_EQ(object.at("format"), 1);
            if (std::string_view(step.shape) == "nothing-to-do" && std::string_view(step.args[0]) == "trim") {
                EXPECT_EQ(IdsOf(object.at("alreadyRemoved")), std::vector<std::string>{"x.help"});
            }
            if (failed) {
                EXPECT_EQ(object.at("error").at("code"), step.code);
                EXPECT_NE(run.err.find("vorlane-cli: " + object.at("error").at("message").get<std::string>() + "\n"),
                          std::string::npos)
                    << run.err;
            } else {
                EXPECT_EQ(object.at("kit"), kit.folder());
            }
            if (object.contains("entries")) {
                EXPECT_EQ(object.at("entryCount"), object.at("entries").size());
            }
        }
    }
}

// trim --dry-run prints what plan prints, to the byte, as text and as JSON.
TEST(ScriptingOutcomes, DryRunTrimPrintsWhatPlanPrints)
{
    TempDir kit;
    WriteFourFeatureKit(kit.path());
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{}, {"--json"}, {"--keep", "x.help"}, {"--match", "x.[cr]*", "--json"}}) {
        std::vector<std::string> plan{"plan", kit.folder(), "x.samples"};
        plan.insert(plan.end(), extra.begin(), extra.end());
        std::vector<std::string> trim = plan;
        trim[0] = "trim";
        trim.push_back("--dry-run");
        const ProgramRun planned = RunCli(plan);
        const ProgramRun dry = RunCli(trim);
        EXPECT_EQ(planned.exitStatus, 0) << planned.err;
        EXPECT_EQ(dry.exitStatus, 0) << dry.err;
        EXPECT_EQ(dry.out, planned.out);
        EXPECT_EQ(dry.err, planned.err);
    }
    EXPECT_FALSE(fs::exists(kit.path() / "Copy of updateSite.zip"));
}

// trim's result is the plan's object with what the run did: the entries it
// names are the ones gone from the archive.
TEST(ScriptingOutcomes, TrimJsonNamesWhatTheRunRemoved)
{
    TempDir kit;
    WriteFourFeatureKit(kit.path());
    const Json planned = Json::parse(RunCli({"plan", kit.folder(), "x.charts", "--json"}).out);
    const ProgramRun run = RunCli({"trim", kit.folder(), "x.charts", "-qy", "--json"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Json trimmed = Json::parse(run.out);
    EXPECT_EQ(trimmed.at("entries"), planned.at("entries"));
    EXPECT_EQ(trimmed.at("entryCount"), 2);
    EXPECT_EQ(trimmed.at("bytes"), 420);
    EXPECT_EQ(trimmed.at("archiveBackup"), kit.folder() + "Copy of updateSite.zip");
    const std::vector<std::string> left = UnzipListing(kit.path() / "updateSite.zip");
    for (const auto& entry : trimmed.at("entries"))
        EXPECT_EQ(std::find(left.begin(), left.end(), entry.get<std::string>()), left.end()) << entry;
}

// A result that cannot be written: a command that changed the kit says so
// and gives 5, so a script does not take a trim for undone; one that changed
// nothing gives 1 and says it could not write.
TEST(ScriptingOutcomes, AResultThatCannotBeWrittenSaysWhetherTheKitChanged)
{
    TempDir kit;
    WriteFourFeatureKit(kit.path());
    const auto withStandardOutputClosed = [&](const std::vector<std::string>& args) {
        std::vector<std::string> argv{"/bin/sh", "-c", "\"$0\" \"$@\" >&-", CliPath()};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv);
    };
    const ProgramRun list = withStandardOutputClosed({"list", kit.folder(), "--json"});
    EXPECT_EQ(list.exitStatus, 1);
    EXPECT_EQ(list.err, "vorlane-cli: cannot write the result to standard output\n");

    const ProgramRun trim = withStandardOutputClosed({"trim", kit.folder(), "x.help", "-qy"});
    EXPECT_EQ(trim.exitStatus, 5);
    EXPECT_EQ(trim.err,
              "vorlane-cli: the kit was changed as asked, but the result could not be written to standard output\n");
    EXPECT_TRUE(fs::exists(kit.path() / "Copy of updateSite.zip")) << "the trim itself is done";
    EXPECT_EQ(IdsOf(Json::parse(RunCli({"list", kit.folder(), "--json"}).out).at("installfeatures")),
              (std::vector<std::string>{"x.charts", "x.reports", "x.samples"}));
}

struct PipeCase {
    const char* description;
    std::vector<std::string> args; // KIT stands for the kit folder
    int exitStatus;
    bool changesKit;
};

// A reader that went away (| head) ends a command that changes nothing
// quietly, by SIGPIPE, as filters end; one that changes the kit goes on to
// its end and says that its result is lost.
TEST(ScriptingOutcomes, ClosedPipesEndReadingCommandsQuietlyAndChangingOnesGoOn)
{
    TempDir kit;
    WriteFourFeatureKit(kit.path());
    const PipeCase cases[] = {
        {"list", {"list", "KIT"}, 128 + SIGPIPE, false},
        {"list --json", {"list", "KIT", "--json"}, 128 + SIGPIPE, false},
        {"plan", {"plan", "KIT", "x.help"}, 128 + SIGPIPE, false},
        {"plan --json", {"plan", "KIT", "--match", "x.*", "--json"}, 128 + SIGPIPE, false},
        {"check", {"check", "KIT"}, 128 + SIGPIPE, false},
        {"check --json", {"check", "KIT", "--json"}, 128 + SIGPIPE, false},
        {"trim --dry-run", {"trim", "KIT", "x.help", "--dry-run"}, 128 + SIGPIPE, false},
        {"restore --dry-run of no run", {"restore", "KIT", "--dry-run"}, 4, false},
        {"help", {"help", "trim"}, 128 + SIGPIPE, false},
        {"trim", {"trim", "KIT", "x.help", "-qy"}, 5, true},
        {"restore --dry-run", {"restore", "KIT", "--dry-run", "--json", "-q"}, 128 + SIGPIPE, false},
        {"restore", {"restore", "KIT", "-qy", "--json"}, 5, true},
    };
    for (const PipeCase& c : cases) {
        SCOPED_TRACE(c.description);
        std::vector<std::string> args;
        for (const std::string& arg : c.args)
            args.push_back(arg == "KIT" ? kit.folder() : arg);
        const auto before = FolderSnapshot(kit.path());
        const ProgramRun run = RunCliIntoClosedPipe(args);
        EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
        EXPECT_EQ(FolderSnapshot(kit.path()) != before, c.changesKit);
        if (c.exitStatus == 128 + SIGPIPE) {
            EXPECT_EQ(run.err, "") << "quietly";
        } else if (c.changesKit) {
            EXPECT_NE(run.err.find("the kit was changed as asked"), std::string::npos) << run.err;
        }
    }
}

struct ChoiceCase {
    const char* description;
    std::vector<std::string> args; // after "plan KIT"; FILE stands for the selection file
    std::string selection;         // what the file holds
    std::vector<std::string> chosen;
};

// The ways of choosing agree on what plan takes: typed ids, a selection
// file, patterns and --keep, alone and together, each id once.
TEST(ChoosingIds, FilesPatternsAndKeepChooseTheInstallfeatures)
{
    TempDir kit;
    WriteFourFeatureKit(kit.path());
    const std::string file = kit.folder() + "selection.txt";
    const ChoiceCase cases[] = {
        {"a selection file with comments and blank lines",
         {"--ids-from", "FILE"},
         "# for every release\n\nx.reports   # the designer\n  x.help\n",
         {"x.reports", "x.help"}},
        {"a file, typed ids and a pattern, each id once",
         {"x.help", "--ids-from=FILE", "--match", "x.[hs]*"},
         "x.samples\nx.help\n",
         {"x.help", "x.samples"}},
        {"two patterns", {"--match", "*.charts", "--match=*rep*"}, "", {"x.charts", "x.reports"}},
        {"keep two: the others go in list order", {"--keep", "x.samples", "x.charts"}, "", {"x.help", "x.reports"}},
        {"keep what a file and a pattern name",
         {"--keep", "--ids-from", "FILE", "--match", "*ples"},
         "x.help\n",
         {"x.charts", "x.reports"}},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.description);
        WriteFile(file, c.selection);
        std::vector<std::string> args{"plan", kit.folder(), "--json"};
        for (const std::string& arg : c.args)
            args.push_back(arg == "FILE" ? file : arg == "--ids-from=FILE" ? "--ids-from=" + file : arg);
        const ProgramRun run = RunCli(args);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(IdsOf(Json::parse(run.out).at("installfeatures")), c.chosen);
    }
}

TEST(ChoosingIds, StandardInputAndTheWindowsSelectionFile)
{
    TempDir kit;
    WriteFourFeatureKit(kit.path());
    // "-" reads the ids from standard input, as in a pipe from another program.
    const ProgramRun piped =
        RunProgram({"/bin/sh", "-c",
                    "printf '# from a pipe\\nx.samples\\nx.charts\\n' | \"$0\" trim \"$1\" --ids-from - -qy --json",
                    CliPath(), kit.folder()});
    ASSERT_EQ(piped.exitStatus, 0) << piped.err;
    EXPECT_EQ(IdsOf(Json::parse(piped.out).at("installfeatures")), (std::vector<std::string>{"x.samples", "x.charts"}));

    // What the window's "Save Selection..." writes is what --ids-from reads.
    const std::vector<SelectionEntry> saved = {{u"x.help", u"Help"}, {u"x.reports", u"Reports"}};
    const std::string file = kit.folder() + "saved.txt";
    ASSERT_TRUE(WriteSelectionFile(file, saved));
    const ProgramRun fromFile = RunCli({"plan", kit.folder(), "--ids-from", file, "--json"});
    ASSERT_EQ(fromFile.exitStatus, 0) << fromFile.err;
    EXPECT_EQ(IdsOf(Json::parse(fromFile.out).at("installfeatures")),
              (std::vector<std::string>{"x.help", "x.reports"}));
}

// Unknown ids from every source and patterns that match nothing are one
// usage error that lists them all; ids removed by an earlier run are left
// out with a note, and nothing left to remove is "nothing to do".
TEST(ChoosingIds, UnknownIdsAreListedAndRemovedOnesAreLeftOut)
{
    TempDir kit;
    WriteFourFeatureKit(kit.path());
    const std::string file = kit.folder() + "ids.txt";
    WriteFile(file, "x.help\nx.typo\n");
    const ProgramRun unknown = RunCli({"trim", kit.folder(), "x.other", "--ids-from", file, "--match", "z*", "-y"});
    EXPECT_EQ(unknown.exitStatus, 2);
    ASSERT_EQ(LinesOf(unknown.err).size(), 1u) << unknown.err;
    for (const char* named : {"\"x.other\"", "\"x.typo\"", "\"z*\""})
        EXPECT_NE(unknown.err.find(named), std::string::npos) << named << " in " << unknown.err;
    EXPECT_FALSE(fs::exists(kit.path() / "Copy of updateSite.zip"));

    WriteFile(file, "bin\xFF\n");
    const ProgramRun binary = RunCli({"plan", kit.folder(), "--ids-from", file});
    EXPECT_EQ(binary.exitStatus, 2);
    EXPECT_NE(binary.err.find(file + ": line 1 "), std::string::npos) << binary.err;

    ASSERT_EQ(RunCli({"trim", kit.folder(), "x.help", "-qy"}).exitStatus, 0);
    const ProgramRun again = RunCli({"trim", kit.folder(), "x.help", "x.charts", "-y", "--json"});
    ASSERT_EQ(again.exitStatus, 0) << again.err;
    const Json result = Json::parse(again.out);
    EXPECT_EQ(IdsOf(result.at("installfeatures")), std::vector<std::string>{"x.charts"});
    EXPECT_EQ(IdsOf(result.at("alreadyRemoved")), std::vector<std::string>{"x.help"});
    EXPECT_NE(again.err.find("removed by an earlier run already: \"x.help\""), std::string::npos) << again.err;
    const ProgramRun nothing = RunCli({"trim", kit.folder(), "--match", "x.[hc]*", "-y"});
    EXPECT_EQ(nothing.exitStatus, 4) << nothing.err;
}

// Ctrl-C on a terminal reaches the shell and the trim it runs. The trim
// puts the kit back and ends by SIGINT itself, so the shell stops its loop
// instead of going on with the next kit.
TEST(Interrupts, CtrlCOfATrimStopsTheShellLoopAroundIt)
{
    TempDir kits;
    const std::vector<fs::path> folders{kits.path() / "a", kits.path() / "b", kits.path() / "c"};
    for (const fs::path& folder : folders)
        WriteFourFeatureKit(folder);
    const auto before = FolderSnapshot(kits.path());
    const ProgramRun run = RunGroupAndSignal(
        {"/bin/bash", "-c",
         "cli=$1; shift; for kit in \"$@\"; do echo \"trimming $kit\"; \"$cli\" trim \"$kit\" x.charts -y "
         "--engine tools; echo \"status $?\"; done",
         "bash", CliPath(), folders[0].string(), folders[1].string(), folders[2].string()},
        SIGINT, "Expanding updateSite.zip");
    // The loop ended with the first kit: bash ends by SIGINT as its child did.
    EXPECT_EQ(run.exitStatus, 128 + SIGINT) << run.out << run.err;
    EXPECT_EQ(run.out, "trimming " + folders[0].string() + "\n") << run.err;
    EXPECT_EQ(FolderSnapshot(kits.path()), before) << run.err;
    EXPECT_NE(run.err.find("vorlane-cli: interrupted (SIGINT)"), std::string::npos) << run.err;
}

struct IgnoredCase {
    const char* description;
    const char* launcher; // "nohup", or "trap" for a shell that ran trap '' INT
    int signal;
    std::vector<std::string> args; // KIT stands for the kit folder
    const char* trigger;           // the signal comes once an output holds it
    bool trims;                    // a trim (else a restore, or nothing changes)
};

// A signal ignored when vorlane-cli starts (under nohup, after trap '' INT)
// stays ignored: each command, the tool it runs included, goes to its end
// as if the signal had not come, sent to the whole job as a terminal sends it.
TEST(Interrupts, SignalsIgnoredAtStartUpStayIgnoredByEveryCommand)
{
    const IgnoredCase cases[] = {
        {"trim with the tools engine under nohup",
         "nohup",
         SIGHUP,
         {"trim", "KIT", "x.help", "-y", "--engine", "tools"},
         "Expanding updateSite.zip",
         true},
        {"trim with the tools engine after trap '' INT",
         "trap",
         SIGINT,
         {"trim", "KIT", "x.help", "-y", "--engine", "tools"},
         "Expanding updateSite.zip",
         true},
        {"trim with the direct engine under nohup",
         "nohup",
         SIGHUP,
         {"trim", "KIT", "x.help", "-y"},
         "Backing up updateSite.zip",
         true},
        {"trim with the direct engine after trap '' INT",
         "trap",
         SIGINT,
         {"trim", "KIT", "x.help", "-y"},
         "Backing up updateSite.zip",
         true},
        {"restore under nohup", "nohup", SIGHUP, {"restore", "KIT", "-y"}, "Checking the backups", false},
        {"restore after trap '' INT", "trap", SIGINT, {"restore", "KIT", "-y"}, "Checking the backups", false},
        {"list under nohup", "nohup", SIGHUP, {"list", "KIT", "--verbose"}, "x.help=", false},
        {"plan after trap '' INT", "trap", SIGINT, {"plan", "KIT", "x.help", "--verbose"}, "x.help=", false},
        {"check under nohup", "nohup", SIGHUP, {"check", "KIT"}, "Kit: ", false},
    };
    for (const IgnoredCase& c : cases) {
        SCOPED_TRACE(c.description);
        TempDir kit;
        WriteFourFeatureKit(kit.path());
        WriteFile(kit.path() / "deploy" / "install_en.properties", "x.help=Help\n");
        if (c.args[0] == "restore") {
            ASSERT_EQ(RunCli({"trim", kit.folder(), "x.help", "-qy"}).exitStatus, 0);
        }
        const auto before = FolderSnapshot(kit.path());
        std::vector<std::string> argv =
            std::string_view(c.launcher) == "nohup"
                ? std::vector<std::string>{"/usr/bin/nohup", CliPath()}
                : std::vector<std::string>{"/bin/bash", "-c", "trap '' INT; \"$@\"", "bash", CliPath()};
        for (const std::string& arg : c.args)
            argv.push_back(arg == "KIT" ? kit.folder() : arg);
        const ProgramRun run = RunGroupAndSignal(argv, c.signal, c.trigger);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.err.find("interrupted"), std::string::npos) << run.err;
        const std::vector<std::string> offered =
            IdsOf(Json::parse(RunCli({"list", kit.folder(), "--json"}).out).at("installfeatures"));
        const bool helpOffered = std::find(offered.begin(), offered.end(), "x.help") != offered.end();
        if (c.trims)
            EXPECT_FALSE(helpOffered) << "the trim went to its end";
        else if (c.args[0] == "restore")
            EXPECT_TRUE(helpOffered) << "the restore went to its end";
        else
            EXPECT_EQ(FolderSnapshot(kit.path()), before);
    }
}

} // namespace
} // namespace vorlane::test
