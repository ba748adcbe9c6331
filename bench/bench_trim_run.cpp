// Whole removal run on a generated kit, against the bare tool pipeline (one
// unzip, one rm of the same files, one zip) and against "zip -d" of the same
// entries. Usage: bench_trim_run [scale], scale 1 = about 300 MB uncompressed,
// 20,000 entries, 3,000 folders.

#include "sys/command_runner.h"
#include "sys/directory_ops.h"
#include "sys/temp_area.h"
#include "trim/plan_listing.h"
#include "trim/trim_session.h"

#include <sys/stat.h>
#include <zip.h>
#include <unistd.h>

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

constexpr double kPausesSeconds = 1.0; // ten stage steps of 100 ms in a whole run

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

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

// Text that deflate compresses about threefold: words drawn from a fixed
// vocabulary with a skewed distribution, and numbers.
class TextMaker {
public:
    TextMaker() : m_random(42)
    {
        std::uniform_int_distribution<int> length(3, 10), letter('a', 'z');
        for (int i = 0; i < 4000; ++i) {
            std::string word(static_cast<std::size_t>(length(m_random)), ' ');
            for (char& c : word)
                c = static_cast<char>(letter(m_random));
            m_words.push_back(word);
        }
    }

    std::string Make(std::size_t size)
    {
        std::string text;
        text.reserve(size + 16);
        std::geometric_distribution<std::size_t> pick(0.002);
        std::uniform_int_distribution<int> number(0, 99999);
        while (text.size() < size) {
            text += m_words[pick(m_random) % m_words.size()];
            text += (text.size() % 7 == 0) ? " " + std::to_string(number(m_random)) + "\n" : " ";
        }
        text.resize(size);
        return text;
    }

private:
    std::mt19937 m_random;
    std::vector<std::string> m_words;
};

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    Require(static_cast<bool>(out), "cannot write " + path);
}

struct GeneratedKit {
    std::string kit;      // kit folder with trailing "/"
    std::string pristine; // the archive as generated
    std::string pristineManifest;
    std::vector<WideString> removedIds;
    std::size_t installFeatures = 0;
    std::size_t entries = 0;
    std::size_t folders = 0;
    std::uint64_t bytes = 0;
};

char Id(int index, char* buffer, std::size_t size)
{
    std::snprintf(buffer, size, "%04d", index);
    return buffer[0];
}

// 1,000 update-site features per scale unit, each a feature jar and a plug-in
// folder with two subfolders and 16 files; 100 installfeatures of 10 each.
GeneratedKit Generate(const std::string& root, double scale)
{
    GeneratedKit generated;
    const int features = static_cast<int>(1000 * scale);
    const std::size_t fileSize = 17600;
    const std::string site = root + "site/";
    generated.kit = root + "kit/";
    Require(CreateDirectoryPath(NarrowToWide(site + "features/x")) &&
                CreateDirectoryPath(NarrowToWide(site + "plugins/x")) &&
                CreateDirectoryPath(NarrowToWide(generated.kit + "deploy/x")),
            "cannot create folders");
    generated.folders = 2;
    TextMaker maker;
    char number[16];
    for (int f = 0; f < features; ++f) {
        Id(f, number, sizeof number);
        const std::string id = std::string("org.bench.f") + number;
        WriteText(site + "features/" + id + ".feature_1.0.jar", maker.Make(fileSize));
        const std::string plugin = site + "plugins/" + id + ".plugin_1.0/";
        Require(CreateDirectoryPath(NarrowToWide(plugin + "lib/x")) &&
                    CreateDirectoryPath(NarrowToWide(plugin + "META-INF/x")),
                "cannot create plug-in folders");
        generated.folders += 3;
        for (int i = 0; i < 16; ++i) {
            const std::string sub = i < 8 ? "lib/" : (i < 10 ? "META-INF/" : "");
            WriteText(plugin + sub + "part" + std::to_string(i) + ".class", maker.Make(fileSize));
        }
        generated.entries += 17;
        generated.bytes += 17 * fileSize;
    }
    generated.entries += generated.folders;

    std::string manifest = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<install>\n";
    const int installFeatures = features / 10;
    generated.installFeatures = static_cast<std::size_t>(installFeatures);
    for (int i = 0; i < installFeatures; ++i) {
        Id(i, number, sizeof number);
        const std::string installId = std::string("Bench.Part") + number;
        manifest += "  <installfeature id=\"" + installId + "\" name=\"Part " + number + "\" show=\"true\">\n";
        manifest += "    <requirements>\n";
        for (int r = 0; r < 10; ++r) {
            char requirement[16];
            Id(i * 10 + r, requirement, sizeof requirement);
            manifest += std::string("      <feature id=\"org.bench.f") + requirement + ".feature\" size=\"187\"/>\n";
        }
        manifest += "    </requirements>\n  </installfeature>\n";
        if (i % 4 == 0)
            generated.removedIds.push_back(NarrowToWide(installId));
    }
    generated.pristineManifest = root + "pristine.xml";
    WriteText(generated.pristineManifest, manifest + "</install>\n");

    generated.pristine = root + "pristine.zip";
    Run({"/bin/sh", "-c", "cd \"$1\" && zip -r -q -y \"$2\" .", "sh", site, generated.pristine}, "packing the kit");
    Require(RemoveDirectoryTree(NarrowToWide(site), DotFolders::Include), "cannot remove the site folder");
    return generated;
}

std::int64_t EntryCount(const std::string& archive)
{
    int error = 0;
    zip_t* opened = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    Require(opened != nullptr, "cannot open " + archive);
    const std::int64_t count = zip_get_num_entries(opened, 0);
    zip_discard(opened);
    return count;
}

// Puts the kit back as generated.
void FreshKit(const GeneratedKit& kit)
{
    Run({"cp", kit.pristine, kit.kit + "updateSite.zip"}, "copying the archive");
    Run({"cp", kit.pristineManifest, kit.kit + "deploy/install.xml"}, "copying the manifest");
    ::unlink((kit.kit + "Copy of updateSite.zip").c_str());
    ::unlink((kit.kit + "deploy/Copy of install.xml").c_str());
}

class TimingObserver : public StageObserver {
public:
    void AdvanceStage(const std::string& statusText) override
    {
        const Clock::time_point now = Clock::now();
        if (!m_current.empty())
            std::printf("    %-52s %7.3f s\n", m_current.c_str(), std::chrono::duration<double>(now - m_since).count());
        m_current = statusText;
        m_since = now;
    }

private:
    std::string m_current;
    Clock::time_point m_since;
};

} // namespace

// Lets the disk settle so that one measurement does not pay for the writes of the one before.
void Settle()
{
    Run({"sync"}, "sync");
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int main(int argc, char** argv)
{
    const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    Require(scale > 0 && rounds > 0, "usage: bench_trim_run [scale] [rounds]");
    const WideString tempRoot = TempRoot();
    WideString area;
    Require(MakePrivateDirectory(tempRoot, "bench-trim-", area).ok(), "no temporary folder");
    const std::string root = WideToNarrow(area);

    std::printf("scale %.3g (1 = about 300 MB uncompressed, 20,000 entries, 3,000 folders), %d rounds\n", scale,
                rounds);
    const Clock::time_point generating = Clock::now();
    const GeneratedKit kit = Generate(root, scale);
    struct stat archiveInfo {};
    Require(::stat(kit.pristine.c_str(), &archiveInfo) == 0, "cannot read the generated archive");
    std::printf("kit: %zu entries, %zu folders, %.1f MB uncompressed, archive %.1f MB (made in %.1f s)\n", kit.entries,
                kit.folders, static_cast<double>(kit.bytes) / 1e6, static_cast<double>(archiveInfo.st_size) / 1e6,
                SecondsSince(generating));

    FreshKit(kit);
    PlannedRemoval plan;
    {
        TrimSession session;
        Require(session.LoadKit(kit.kit).ok(), "cannot load the kit");
        Require(PlanRemoval(*session.CurrentKit(), kit.removedIds, plan).ok(), "cannot plan");
    }
    std::printf("removing %zu of %zu installfeatures: %zu prefixes, %zu entries, %.1f MB\n", kit.removedIds.size(),
                kit.installFeatures, plan.prefixes.size(), plan.entries.size(), static_cast<double>(plan.bytes) / 1e6);
    const std::string work = root + "bare/";
    const std::string listFile = root + "deleted.list";
    {
        std::ofstream list(listFile, std::ios::binary);
        for (const NarrowString& entry : plan.entries)
            list << entry << '\0';
    }
    std::vector<std::string> deleteArgs = {"zip", "-q", "-d", root + "copy.zip"};
    deleteArgs.insert(deleteArgs.end(), plan.entries.begin(), plan.entries.end());

    std::vector<double> runTimes, bareTimes, deleteTimes, syncTimes, removeTimes;
    for (int round = 0; round < rounds; ++round) {
        // The removal run, as a front end drives it, with an observer that does not pause.
        FreshKit(kit);
        Settle();
        TrimSession session;
        session.DiscoverTools(GetCurrentDir());
        Require(session.LoadKit(kit.kit).ok(), "cannot load the kit");
        Require(session.SelectFeatures(kit.removedIds).ok(), "cannot select");
        std::printf("round %d, removal run stage by stage:\n", round + 1);
        Result<TrimJob> job = session.MakeJob();
        Require(job.ok(), job.message());
        TimingObserver observer;
        const Clock::time_point running = Clock::now();
        const TrimJobResult result = std::move(job).value().Run(observer);
        runTimes.push_back(SecondsSince(running));
        Require(result.status == JobStatus::Completed, result.outcome.message());
        observer.AdvanceStage("");
        const std::int64_t entriesAfterRun = EntryCount(kit.kit + "updateSite.zip");

        // The bare pipeline on the same archive: one unzip, one rm of the same files, one zip.
        FreshKit(kit);
        ::unlink((root + "bare.zip").c_str());
        Settle();
        const Clock::time_point bare = Clock::now();
        Run({"/bin/sh", "-c",
             "unzip -qq \"$1\" -d \"$2\" && cd \"$2\" && xargs -0 rm -f < \"$3\" && zip -R -q -y \"$4\" '*'", "sh",
             kit.kit + "updateSite.zip", work, listFile, root + "bare.zip"},
            "the bare pipeline");
        bareTimes.push_back(SecondsSince(bare));
        // What the run does beyond the pipeline: make the new archive durable and remove the work folder.
        const Clock::time_point syncing = Clock::now();
        Run({"sync", root + "bare.zip"}, "sync");
        syncTimes.push_back(SecondsSince(syncing));
        const Clock::time_point removing = Clock::now();
        Run({"rm", "-rf", work}, "rm -rf");
        removeTimes.push_back(SecondsSince(removing));
        Require(entriesAfterRun == EntryCount(root + "bare.zip"), "the run and the pipeline left different entries");

        // zip -d of the same entries on a copy.
        Run({"cp", kit.pristine, root + "copy.zip"}, "copying the archive");
        Settle();
        const Clock::time_point deleting = Clock::now();
        Run(deleteArgs, "zip -d");
        deleteTimes.push_back(SecondsSince(deleting));
        std::printf("  run %.3f s, bare pipeline %.3f s, zip -d %.3f s; entries left %lld\n", runTimes.back(),
                    bareTimes.back(), deleteTimes.back(), static_cast<long long>(entriesAfterRun));
    }

    const double run = Median(runTimes), bare = Median(bareTimes), remove = Median(deleteTimes);
    std::printf("medians over %d rounds:\n", rounds);
    std::printf("removal run:            %7.3f s (+ %.1f s of stage pauses = %.3f s)\n", run, kPausesSeconds,
                run + kPausesSeconds);
    std::printf("bare pipeline:          %7.3f s (not in it: sync of the archive %.3f s, "
                "rm -rf of the work folder %.3f s)\n",
                bare, Median(syncTimes), Median(removeTimes));
    std::printf("zip -d:                 %7.3f s\n", remove);
    std::printf("run / bare pipeline:    %7.3f (aim 1.1: run <= %.3f s)\n", run / bare, 1.1 * bare);
    std::printf("run+pauses / bare:      %7.3f (aim: <= %.3f s)\n", (run + kPausesSeconds) / bare,
                1.1 * bare + kPausesSeconds);
    std::printf("run / zip -d:           %7.3f\n", run / remove);

    Require(RemoveDirectoryTree(NarrowToWide(root), DotFolders::Include), "cannot remove " + root);
    return 0;
}
