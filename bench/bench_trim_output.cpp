// A trim into a new folder against what it is measured by: a plain copy of
// the kit (cp -r, then sync). The kit is the generated one of about 238 MB:
// 2,400 update-site features of a feature jar and 16 plug-in files each,
// about 40,800 entries of text that deflate packs about threefold, plus a
// manifest of 240 installfeatures, every fourth of which is removed.
//
// Usage: bench_trim_output [folder [rounds [features]]]
//   folder: where the kit and the copies go (default $TMPDIR or /tmp);
//   rounds per measurement (default 3, the median counts); features
//   (default 2400).

#include "operation/trim_job.h"
#include "operation/trim_session.h"
#include "sys/command_runner.h"
#include "sys/directory_ops.h"
#include "sys/temp_area.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace vorlane;
using Clock = std::chrono::steady_clock;

namespace {

// Printed beside the ratio for comparison; a slower trim does not change the exit code.
constexpr double kAim = 1.1;
// With 17 files for each of 2400 features this makes about 718 MB of text, which at threefold
// packing gives the archive of about 238 MB.
constexpr std::size_t kFileBytes = 17600;
constexpr int kFilesPerPlugin = 16;

void Check(bool condition, const std::string& what)
{
    if (!condition) {
        std::fprintf(stderr, "bench_trim_output: %s\n", what.c_str());
        std::exit(1);
    }
}

void Shell(const std::string& script, const std::vector<std::string>& args, const std::string& what)
{
    // The shell takes the word after the script as $0, so the extra "sh" lets args begin at $1.
    // Paths travel as arguments and not as script text, so spaces or quotes in them need no
    // escaping.
    std::vector<std::string> argv{"/bin/sh", "-c", script, "sh"};
    argv.insert(argv.end(), args.begin(), args.end());
    const CommandResult result = RunCommand(argv);
    Check(result.Succeeded(), what + " failed: " + result.errorOutput);
}

// Lines of words from a small vocabulary, most of them common: text that
// deflate packs about threefold, as class files and jars of a site do.
class Prose {
public:
    // The fixed seed repeats the same vocabulary and text in each run with the same standard
    // library, so kits of equal size can be compared between runs.
    Prose() : m_random(7)
    {
        std::uniform_int_distribution<int> letters(2, 9), letter('a', 'z');
        for (int i = 0; i < 3000; ++i) {
            std::string word;
            for (int n = letters(m_random); n > 0; --n)
                word += static_cast<char>(letter(m_random));
            m_vocabulary.push_back(word);
        }
    }

    std::string Text(std::size_t bytes)
    {
        std::string text;
        // Low ranks come up far more often than high ones, with a mean of 24, so a few words make
        // up most of the text and it packs well. The modulo below keeps a rare rank of 3000 or
        // more inside the vocabulary.
        std::geometric_distribution<std::size_t> rank(0.04);
        std::uniform_int_distribution<int> digits(0, 9999);
        while (text.size() < bytes) {
            text += m_vocabulary[rank(m_random) % m_vocabulary.size()];
            // A number and a line end follow when the length so far is a multiple of 11, about one
            // word in eleven. The random digits keep the lines from repeating exactly.
            text += text.size() % 11 == 0 ? " " + std::to_string(digits(m_random)) + "\n" : " ";
        }
        // The last word may run past the wanted size, so the text is cut to exactly that many
        // bytes.
        text.resize(bytes);
        return text;
    }

private:
    std::mt19937 m_random;
    std::vector<std::string> m_vocabulary;
};

void Put(const std::string& path, const std::string& bytes)
{
    Check(CreateDirectoryPath(path), "cannot create the folders of " + path);
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    Check(static_cast<bool>(out), "cannot write " + path);
}

struct GeneratedKit {
    std::string folder; // with a trailing separator
    std::vector<WideString> removed;
};

GeneratedKit MakeKit(const std::string& root, int features)
{
    GeneratedKit kit{root + "kit/", {}};
    const std::string site = root + "site/";
    // One generator serves all files, so each call of Text continues its sequence and the files
    // differ. Changing the order of the calls would change the content of the kit.
    Prose prose;
    for (int f = 0; f < features; ++f) {
        // Starting at 10000 keeps the number five digits wide below 90,000 features. Otherwise
        // part1 would be the beginning of part10, and removing one could match the other.
        const std::string id = "org.lean.part" + std::to_string(10000 + f);
        Put(site + "features/" + id + ".feature_2.1.jar", prose.Text(kFileBytes));
        for (int i = 0; i < kFilesPerPlugin; ++i)
            Put(site + "plugins/" + id + "_2.1/" + (i < 10 ? "lib/" : "") + "c" + std::to_string(i) + ".class",
                prose.Text(kFileBytes));
    }
    // This has to come before the packing, because zip does not create the folder its archive goes
    // into.
    Check(CreateDirectoryPath(kit.folder + "deploy/"), "cannot create the kit");
    // zip runs from inside the site so that entry names begin with features/ and plugins/ and not
    // with the path of the work folder.
    Shell("cd \"$1\" && zip -r -q \"$2\" .", {site, kit.folder + "updateSite.zip"}, "packing the site");
    Check(RemoveDirectoryTree(site, DotFolders::Include), "cannot remove the site");

    std::string manifest = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<install>\n";
    // Each installfeature requires ten features, so 2400 give 240 of them. A last group may be
    // short: 25 features give three groups, the third with five, which is what the min below
    // allows for.
    for (int i = 0; i * 10 < features; ++i) {
        const std::string id = "Lean.Group" + std::to_string(100 + i);
        manifest += "  <installfeature id=\"" + id + "\" name=\"Group " + std::to_string(i) + "\" show=\"true\">\n";
        manifest += "    <requirements>\n";
        for (int r = i * 10; r < std::min(features, i * 10 + 10); ++r)
            manifest += "      <feature id=\"org.lean.part" + std::to_string(10000 + r) + ".feature\" size=\"300\"/>\n";
        manifest += "    </requirements>\n  </installfeature>\n";
        // Groups 0, 4, 8 and so on are removed: 60 of 240, and with them 600 of the 2400 features.
        if (i % 4 == 0)
            kit.removed.push_back(NarrowToWide(id));
    }
    Put(kit.folder + "deploy/install.xml", manifest + "</install>\n");
    Put(kit.folder + "deploy/install_en.properties", "title=Lean kit\n");
    return kit;
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double Median(std::vector<double> values)
{
    // The vector came by value, so sorting leaves the caller's order alone. An even count gives
    // the upper of the two middle values, and an empty vector is not allowed.
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double TimeCopy(const GeneratedKit& kit, const std::string& target)
{
    const Clock::time_point start = Clock::now();
    // sync is part of the measured time, so the copy is charged for getting its data to disk. The
    // target must not exist yet, or cp -r would place the kit inside it.
    Shell("cp -r \"$1\" \"$2\" && sync", {kit.folder, target}, "cp -r");
    return Seconds(start);
}

// The seconds of each stage, in one line.
class StageTimes : public StageObserver {
public:
    void AdvanceStage(const std::string& statusText) override
    {
        const Clock::time_point now = Clock::now();
        // A stage's time is known once the next one is announced, so each call writes the line of
        // the stage before it. The first call has none to write, and the stage announced last gets
        // no line.
        if (!m_stage.empty()) {
            char part[160];
            std::snprintf(part, sizeof part, "      %-40s %6.3f s\n", m_stage.c_str(), Seconds(m_since));
            m_text += part;
        }
        m_stage = statusText;
        m_since = now;
    }
    const std::string& Text() const { return m_text; }

private:
    std::string m_stage;
    std::string m_text;
    Clock::time_point m_since;
};

// The whole run as a front end makes it: the kit loaded, the choice checked
// and planned, the new folder written.
double TimeTrimIntoFolder(const GeneratedKit& kit, const std::string& target, bool verify, std::string& stages)
{
    const Clock::time_point start = Clock::now();
    TrimSession session;
    Check(session.LoadKit(kit.folder).ok(), "cannot load the kit");
    session.SetVerify(verify);
    const Clock::time_point prepare = Clock::now();
    PreparedTrim prepared = session.PrepareTrim(kit.removed, target);
    Check(prepared.job.ok(), prepared.job.message());
    StageTimes observer;
    char head[160];
    std::snprintf(head, sizeof head, "      %-40s %6.3f s\n      %-40s %6.3f s\n", "loading the kit",
                  std::chrono::duration<double>(prepare - start).count(), "checking and planning the choice",
                  Seconds(prepare));
    // The job is moved out of prepared and run here, so the check of prepared.job has to come
    // first and the object is not used for it again.
    const TrimJobResult result = std::move(prepared.job).value().Run(observer);
    stages = head + observer.Text();
    Check(result.status == JobStatus::Completed, result.outcome.message());
    return Seconds(start);
}

} // namespace

int main(int argc, char** argv)
{
    std::string root = argc > 1 ? std::string(argv[1]) : TempRoot();
    Check(!root.empty(), "no folder to work in");
    AddTrailingSeparator(root);
    // At least one round is forced, since Median reads an element and needs a value. Text that is
    // not a number becomes 0 and so also ends up as one round.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const int features = argc > 3 ? std::max(10, std::atoi(argv[3])) : 2400;
    const Result<NarrowString> work = MakePrivateDirectory(root, "bench-output-");
    Check(work.ok(), work.message());

    const Clock::time_point made = Clock::now();
    const GeneratedKit kit = MakeKit(*work, features);
    // Writing the kit leaves data that has not reached the disk. Flushing it here keeps that cost
    // out of the first timed copy.
    Shell("sync", {}, "sync");
    struct stat archive {};
    Check(::stat((kit.folder + "updateSite.zip").c_str(), &archive) == 0, "no archive");
    std::printf("kit: %d update-site features, archive %.1f MB, %zu installfeatures removed (made in %.1f s)\n",
                features, static_cast<double>(archive.st_size) / 1e6, kit.removed.size(), Seconds(made));

    std::vector<double> copies;
    std::vector<double> trims;
    std::string stages;
    for (int round = 0; round < rounds; ++round) {
        // Copy and trim alternate, so a slow spell of the machine tends to affect both. Each
        // result is deleted and the deletion flushed before the next measurement, which then
        // starts with no target in the way and little left to write.
        copies.push_back(TimeCopy(kit, *work + "copy"));
        Check(RemoveDirectoryTree(*work + "copy", DotFolders::Include), "cannot remove the copy");
        Shell("sync", {}, "sync");
        trims.push_back(TimeTrimIntoFolder(kit, *work + "out", true, stages));
        Check(RemoveDirectoryTree(*work + "out", DotFolders::Include), "cannot remove the new folder");
        Shell("sync", {}, "sync");
        std::printf("  round %d: cp -r + sync %.3f s, trim --output %.3f s\n", round + 1, copies.back(), trims.back());
    }
    // stages is overwritten by each run, so it has to be printed before the unverified trim below
    // replaces it.
    std::printf("stages of the last run:\n%s", stages.c_str());
    // This run is timed once and stays out of the median, so the final ratio is about trims that
    // do verify.
    const double unverified = TimeTrimIntoFolder(kit, *work + "out", false, stages);
    Check(RemoveDirectoryTree(*work + "out", DotFolders::Include), "cannot remove the new folder");
    std::printf("without checking the kept entries' data (--no-verify): %.3f s\n%s", unverified, stages.c_str());
    const double copy = Median(copies);
    const double trim = Median(trims);
    std::printf("cp -r + sync:   %.3f s (median of %d)\n", copy, rounds);
    std::printf("trim --output:  %.3f s (median of %d)\n", trim, rounds);
    std::printf("ratio:          %.2f (aim: at most %.1f)\n", trim / copy, kAim);
    Check(RemoveDirectoryTree(*work, DotFolders::Include), "cannot remove the work folder");
    return 0;
}
