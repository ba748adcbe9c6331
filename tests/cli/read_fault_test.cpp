// Every read of the archive that a trim makes, failing in turn: the trim
// fails naming the read's offset and the system's reason, and the kit is
// byte for byte as it was. A failed read is never taken for a damaged or a
// different archive.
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

ProgramRun TrimWith(const fs::path& kit, const std::string& engine, const std::vector<std::string>& environment)
{
    std::vector<std::string> argv = {"/usr/bin/env", "TMPDIR=" + (kit.parent_path() / "tmp").string(),
                                     "LD_PRELOAD=" VORLANE_FAULT_LIBRARY, SanitizerOptions()};
    argv.insert(argv.end(), environment.begin(), environment.end());
    argv.insert(argv.end(), {CliPath(), "trim", kit.string(), "Opt.A", "--yes", "--engine", engine});
    return RunProgram(argv);
}

long ReadsOfACleanTrim(const fs::path& root, const std::string& engine)
{
    const fs::path kit = root / "kit";
    MakeKit(kit);
    fs::create_directories(root / "tmp");
    const fs::path counts = root / "counts";
    const ProgramRun run = TrimWith(kit, engine, {"VORLANE_FAULT_COUNTS=" + counts.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    std::istringstream lines(ReadFile(counts));
    std::string kind;
    long count = 0;
    while (lines >> kind >> count)
        if (kind == "read")
            return count;
    return 0;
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

} // namespace
} // namespace vorlane::test
