#include "engine/tool_lookup.h"
#include "operation/trim_session.h"
#include "support/temp_dir.h"

#include "../sys/env_guard.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

const std::string kWarning = "\nThis program will not function correctly without the ZIP and UNZIP utilities;\n"
                             "if these utilities are not in the current PATH,\nplease EXIT this program now.";

// Where a test puts a tool: the start folder, a folder on PATH, or nowhere.
enum class Place { Here, HereAsFolder, OnPath, Nowhere };

struct DiscoveryCase {
    const char* name;
    Place zip;
    Place unzip;
};

void WriteExecutable(const fs::path& path);

void Put(const fs::path& here, const fs::path& bin, const char* tool, Place place)
{
    if (place == Place::Here)
        WriteFile(here / tool, "");
    else if (place == Place::HereAsFolder)
        fs::create_directories(here / tool);
    else if (place == Place::OnPath)
        WriteExecutable(bin / tool);
}

class DiscoverToolsTest : public testing::TestWithParam<DiscoveryCase> {};

TEST_P(DiscoverToolsTest, TakesToolsFromTheCurrentDirectoryElsePathAndWarnsOnlyForAToolInNeither)
{
    const DiscoveryCase& c = GetParam();
    TempDir start;
    TempDir path;
    const fs::path here = start.path() / "here";
    fs::create_directories(here);
    Put(here, path.path(), "zip", c.zip);
    Put(here, path.path(), "unzip", c.unzip);
    // A relative entry would mean the current directory: it never counts.
    const std::string searchPath = "relative:" + path.path().string();
    EnvGuard guard("PATH", searchPath.c_str());

    TrimSession session;
    const ToolDiscovery found = session.DiscoverTools(here.string()); // no trailing "/"
    const std::string current = here.string() + "/";
    const auto isHere = [](Place place) { return place == Place::Here || place == Place::HereAsFolder; };
    EXPECT_EQ(found.zipFound, isHere(c.zip));
    EXPECT_EQ(found.unzipFound, isHere(c.unzip));
    EXPECT_EQ(found.zipOnPath, c.zip == Place::OnPath);
    EXPECT_EQ(found.unzipOnPath, c.unzip == Place::OnPath);
    // Run from here when here, else by the bare name, which the run looks up on PATH.
    EXPECT_EQ(session.ZipTool(), isHere(c.zip) ? current + "zip" : "zip");
    EXPECT_EQ(session.UnzipTool(), isHere(c.unzip) ? current + "unzip" : "unzip");

    std::string expected;
    if (c.zip == Place::Nowhere)
        expected += "Zip utility not found in Current Directory:   " + current + "\n";
    if (c.unzip == Place::Nowhere)
        expected += "unZip utility not found in Current Directory: " + current + "\n";
    if (!expected.empty())
        expected += "Nor found on PATH: " + path.folder() + "\n" + kWarning;
    EXPECT_EQ(found.message, expected);
}

const DiscoveryCase kDiscoveryCases[] = {
    {"BothHere", Place::Here, Place::Here},
    {"BothOnPath", Place::OnPath, Place::OnPath},
    {"ZipHereUnzipOnPath", Place::Here, Place::OnPath},
    {"ZipIsAFolderHere", Place::HereAsFolder, Place::Here},
    {"ZipNowhere", Place::Nowhere, Place::OnPath},
    {"UnzipNowhere", Place::Here, Place::Nowhere},
    {"BothNowhere", Place::Nowhere, Place::Nowhere},
};

INSTANTIATE_TEST_SUITE_P(Cases, DiscoverToolsTest, testing::ValuesIn(kDiscoveryCases),
                         [](const testing::TestParamInfo<DiscoveryCase>& testInfo) {
                             return std::string(testInfo.param.name);
                         });

void WriteExecutable(const fs::path& path)
{
    WriteFile(path, "#!/bin/sh\n");
    fs::permissions(path, fs::perms::owner_all);
}

TEST(LocateTool, LooksBareNamesUpInAbsolutePathEntriesOnly)
{
    TempDir temp;
    const fs::path bin = temp.path() / "bin";
    const fs::path here = temp.path() / "here";
    WriteExecutable(bin / "vorlane-tool");
    WriteExecutable(here / "vorlane-tool");
    WriteExecutable(here / "other-tool");
    WriteFile(bin / "not-executable", "");
    fs::create_directories(bin / "a-folder");

    const fs::path startDir = fs::current_path();
    fs::current_path(here);
    {
        const std::string path = ":.:relative:" + bin.string();
        EnvGuard guard("PATH", path.c_str());
        const Result<NarrowString> onPath = LocateTool("vorlane-tool");
        ASSERT_TRUE(onPath.ok()) << onPath.message();
        EXPECT_EQ(*onPath, (bin / "vorlane-tool").string());
        // Present only in the current directory, which empty and relative entries would mean.
        const Result<NarrowString> onlyHere = LocateTool("other-tool");
        EXPECT_FALSE(onlyHere.ok());
        EXPECT_NE(onlyHere.message().find("nor on PATH"), std::string::npos) << onlyHere.message();
        EXPECT_FALSE(LocateTool("not-executable").ok());
        EXPECT_FALSE(LocateTool("a-folder").ok());
        // A path is taken as it stands, made absolute.
        const Result<NarrowString> relative = LocateTool("./other-tool");
        ASSERT_TRUE(relative.ok()) << relative.message();
        EXPECT_EQ(*relative, here.string() + "/./other-tool");
        const Result<NarrowString> missing = LocateTool((bin / "missing").string());
        EXPECT_FALSE(missing.ok());
        EXPECT_NE(missing.message().find("is not an executable file"), std::string::npos) << missing.message();
    }
    fs::current_path(startDir);
}

} // namespace
} // namespace vorlane::test
