// Kit paths are the file system's bytes: whatever the folder is called, the
// kit lists, plans and trims, and what is printed names it exactly.

#include "cli/cli_process.h"
#include "cli/listed_ids.h"
#include "cli/test_kit.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ostream>
#include <set>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

struct PathCase {
    const char* description;
    std::string folder;    // below a private temporary folder
    bool relative = false; // given relative to its parent, after "--"

    friend void PrintTo(const PathCase& c, std::ostream* os) { *os << c.description; }
};

const ArchiveEntries kSite{
    {"site.xml", "<site/>\n"},
    {"features/org.sample.charts.feature_1.0.jar", "charts\n"},
    {"plugins/org.sample.charts_1.0.jar", "charts plug-in\n"},
    {"plugins/org.sample.help_1.0.jar", "help\n"},
};

class KitPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(KitPath, ListsPlansAndTrims)
{
    const PathCase& c = GetParam();
    TempDir dir;
    const fs::path kit = dir.path() / c.folder;
    WriteKit(kit,
             ManifestXml({Feature("x.charts", "Charts").Requires("org.sample.charts.feature"),
                          Feature("x.help", "Help").Requires("org.sample.help.feature")}),
             kSite);
    // As typed: a relative name that begins with "-" needs "--" before it.
    const std::string argument = c.relative ? c.folder : kit.string();
    const fs::path workingDir = c.relative ? kit.parent_path() : fs::path();
    const auto run = [&](const std::string& command, const std::string& option, const std::vector<std::string>& ids) {
        std::vector<std::string> args{command, option, "--", argument};
        args.insert(args.end(), ids.begin(), ids.end());
        return RunCli(args, workingDir);
    };

    const ProgramRun list = run("list", "--json", {});
    ASSERT_EQ(list.exitStatus, 0) << list.err;
    EXPECT_EQ(IdsOfList(list.out), (std::vector<std::string>{"x.charts", "x.help"}));

    const ProgramRun plan = run("plan", "--json", {"x.charts"});
    ASSERT_EQ(plan.exitStatus, 0) << plan.err;
    EXPECT_EQ(
        nlohmann::json::parse(plan.out).at("entries").get<std::vector<std::string>>(),
        (std::vector<std::string>{"features/org.sample.charts.feature_1.0.jar", "plugins/org.sample.charts_1.0.jar"}));

    const ProgramRun trim = run("trim", "--yes", {"x.charts"});
    ASSERT_EQ(trim.exitStatus, 0) << trim.err;
    // The backups are named with the folder's own bytes.
    const fs::path absolute = fs::absolute(kit).lexically_normal();
    EXPECT_NE(trim.out.find((absolute / "Copy of updateSite.zip").string()), std::string::npos) << trim.out;
    EXPECT_NE(trim.out.find((absolute / "deploy" / "Copy of install.xml").string()), std::string::npos) << trim.out;
    EXPECT_TRUE(fs::exists(kit / "Copy of updateSite.zip"));
    EXPECT_TRUE(fs::exists(kit / "deploy" / "Copy of install.xml"));
    const std::vector<std::string> kept = UnzipListing(kit / "updateSite.zip");
    // The direct engine keeps the other entries as they were (no folder entries are added).
    EXPECT_EQ(std::set<std::string>(kept.begin(), kept.end()),
              (std::set<std::string>{"plugins/org.sample.help_1.0.jar", "site.xml"}));

    const ProgramRun after = run("list", "--json", {});
    ASSERT_EQ(after.exitStatus, 0) << after.err;
    EXPECT_EQ(IdsOfList(after.out), std::vector<std::string>{"x.help"});
    // Nothing of the name reached a shell.
    EXPECT_FALSE(fs::exists(dir.path() / "injected"));
    EXPECT_FALSE(fs::exists(kit / "injected"));
}

INSTANTIATE_TEST_SUITE_P(Names, KitPath,
                         ::testing::Values(PathCase{"utf 8", "caf\xc3\xa9 \xe2\x82\xac"},
                                           PathCase{"latin 1 bytes", "caf\xe9"},
                                           PathCase{"bytes that are no text at all", "\xff\xfe/x\x80"},
                                           PathCase{"blanks", " two  blanks "}, PathCase{"quotes", "it's a \"kit\""},
                                           PathCase{"shell syntax", "$(touch injected) `touch injected`; &|*?"},
                                           PathCase{"a newline", "line\nbreak"},
                                           PathCase{"a leading dash", "-kit", true},
                                           PathCase{"a leading dash deeper down", "-a/-b"}),
                         DescribedCase());

} // namespace
} // namespace vorlane::test
