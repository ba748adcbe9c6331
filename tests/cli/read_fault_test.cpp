// Every read of the archive that a trim makes, failing in turn: the trim
// fails naming the read's offset and the system's reason, and the kit is
// byte for byte as it was. A failed read is never taken for a damaged or a
// different archive. And how often a trim opens the archive.
#include "cli/cli_process.h"
#include "cli/test_kit.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

// Entries far enough apart that their local headers are read one by one,
// and a stored jar whose own end record a reader could take for the archive's.
void MakeKit(const fs::path& kit)
{
    ArchiveEntries entries = {{"features/com.alpha.tool.feature_1.jar", std::string(9000, 'a')},
                              {"plugins/com.alpha.tool_1.jar", std::string(9000, 'b')},
                              {"features/net.beta.core.feature_1.jar", std::string(9000, 'c')},
                              {"site.xml", "<site/>"}};
    const fs::path jar = kit.parent_path() / "inner.jar";
    WriteZip(jar, {{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"}, {"net/beta/Core.class", "bytes"}});
    entries["plugins/net.beta.core_1.jar"] = ReadFile(jar);
    WriteKit(kit,
             ManifestXml({Feature("Opt.A", "A").Requires("com.alpha.tool.feature"),
                          Feature("Keep.B", "B").Requires("net.beta.core.feature")}),
             entries);
}

// The sanitizer runtime of an instrumented build would otherwise refuse a preload.
std::string SanitizerOptions()
{
    const char* given = std::getenv("ASAN_OPTIONS");
    return "ASAN_OPTIONS=" + std::string(given != nullptr && *given != '\0' ? std::string(given) + ":" : "") +
           "verify_asan_link_order=0";
}

ProgramRun TrimWith(const fs::path& kit, const std::string& engine, const std::vector<std::string>& environment,
                    const std::vector<std::string>& options = {})
{
    std::vector<std::string> argv = {"/usr/bin/env", "TMPDIR=" + (kit.parent_path() / "tmp").string(),
                                     "LD_PRELOAD=" VORLANE_FAULT_LIBRARY, SanitizerOptions()};
    argv.insert(argv.end(), environment.begin(), environment.end());
    argv.insert(argv.end(), {CliPath(), "trim", kit.string(), "Opt.A", "--yes", "--engine", engine});
    argv.insert(argv.end(), options.begin(), options.end());
    return RunProgram(argv);
}

// The calls of this kind that a run counted (VORLANE_FAULT_COUNTS).
long CountOf(const fs::path& counts, const std::string& wanted)
{
    std::istringstream lines(ReadFile(counts));
    std::string kind;
    long count = 0;
    while (lines >> kind >> count)
        if (kind == wanted)
            return count;
    return 0;
}

long ReadsOfACleanTrim(const fs::path& root, const std::string& engine)
{
    const fs::path kit = root / "kit";
    MakeKit(kit);
    fs::create_directories(root / "tmp");
    const fs::path counts = root / "counts";
    const ProgramRun run = TrimWith(kit, engine, {"VORLANE_FAULT_COUNTS=" + counts.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    return CountOf(counts, "read");
}

TEST(ReadFault, EveryFailedReadFailsTheTrimNamingItAndLeavesTheKitAsItWas)
{
    for (const std::string engine : {"direct", "tools"}) {
        TempDir temp;
        const long reads = ReadsOfACleanTrim(temp.path() / "clean", engine);
        // The tail, the directory, the local headers apart, the data.
        ASSERT_GE(reads, 4) << engine;
        for (long k = 1; k <= reads; ++k) {
            SCOPED_TRACE(engine + ", read " + std::to_string(k) + " of " + std::to_string(reads) + " failing");
            const fs::path root = temp.path() / std::to_string(k);
            const fs::path kit = root / "kit";
            MakeKit(kit);
            fs::create_directories(root / "tmp");
            const auto before = FolderSnapshot(kit);
            const ProgramRun run =
                TrimWith(kit, engine, {"VORLANE_FAULT_KIND=read", "VORLANE_FAULT_AT=" + std::to_string(k)});
            EXPECT_EQ(run.exitStatus, 1) << run.err;
            EXPECT_NE(run.err.find("at byte "), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("Input/output error"), std::string::npos) << run.err;
            EXPECT_TRUE(FolderSnapshot(kit) == before) << "the kit changed";
            EXPECT_TRUE(fs::is_empty(root / "tmp"));
        }
    }
}

// The trim plans from the archive it opened, and the run starts from that
// reading: the archive is opened once, in place and into a new folder.
TEST(ArchiveReading, ATrimOpensTheArchiveOnce)
{
    for (const bool intoFolder : {false, true}) {
        SCOPED_TRACE(intoFolder ? "into a new folder" : "in place");
        TempDir temp;
        const fs::path kit = temp.path() / "kit";
        MakeKit(kit);
        fs::create_directories(temp.path() / "tmp");
        const fs::path counts = temp.path() / "counts";
        const std::vector<std::string> options = {"--output", (temp.path() / "out").string()};
        const ProgramRun run = TrimWith(
            kit, "direct",
            {"VORLANE_FAULT_PATH=" + (kit / "updateSite.zip").string(), "VORLANE_FAULT_COUNTS=" + counts.string()},
            intoFolder ? options : std::vector<std::string>{});
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(fs::exists(temp.path() / "out"), intoFolder);
        EXPECT_EQ(CountOf(counts, "open"), 1);
    }
}

} // namespace
} // namespace vorlane::test
