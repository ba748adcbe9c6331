/*
 * Checks how the tools engine's zip and unzip are found: by bare name, in the absolute folders of
 * PATH only. Both tests step into a folder holding tools of the wanted names and put relative
 * entries in front of the real one on PATH, so a lookup that honoured the current directory would
 * be caught. The first goes through a session and compares the flags, the tool names and the whole
 * warning; the second asks the lookup directly, also with paths instead of bare names. PATH and
 * the current directory belong to the whole process, so both are changed only around the calls.
 */
#include "engine/tool_lookup.h"
#include "operation/trim_session.h"
#include "support/temp_dir.h"

#include "../sys/env_guard.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

// The leading line break leaves an empty line between the list of searched folders, which ends in
// a line break itself, and this text.
const std::string kWarning = "\nThe tools engine runs zip and unzip from PATH and cannot remove anything without "
                             "them.\nPut them on PATH, or use the direct engine (the default), which needs neither.";

// Where a test puts a tool: the start folder, a folder on PATH, or nowhere.
enum class Place { Here, HereAsFolder, OnPath, Nowhere };

struct DiscoveryCase {
    // Becomes part of the test's name, so it may hold only letters and digits and must differ from
    // the other cases.
    const char* name;
    Place zip;
    Place unzip;
};

void WriteExecutable(const fs::path& path);

// Nowhere has no branch and creates nothing. HereAsFolder makes a folder with the tool's name,
// which must not pass for the tool.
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

TEST_P(DiscoverToolsTest, TakesToolsFromPathOnlyAndWarnsForAToolNotThere)
{
    const DiscoveryCase& c = GetParam();
    TempDir start;
    TempDir path;
    const fs::path here = start.path() / "here";
    fs::create_directories(here);
    Put(here, path.path(), "zip", c.zip);
    Put(here, path.path(), "unzip", c.unzip);
    // A relative entry would mean the current directory: it never counts.
    const std::string searchPath = "relative:.:" + path.path().string();
    EnvGuard guard("PATH", searchPath.c_str());
    const fs::path previous = fs::current_path();
    // From here on "." and "relative" in PATH are resolved against the folder that holds the Here
    // tools.
    fs::current_path(here);

    TrimSession session;
    const ToolDiscovery found = session.DiscoverTools();
    // Later tests share the current directory, so it is put back right after the call and ahead of
    // the checks.
    fs::current_path(previous);
    EXPECT_EQ(found.zipOnPath, c.zip == Place::OnPath);
    EXPECT_EQ(found.unzipOnPath, c.unzip == Place::OnPath);
    // Always the bare name, which the run looks up on PATH: a tool in the
    // current folder is never run.
    EXPECT_EQ(session.ZipTool(), "zip");
    EXPECT_EQ(session.UnzipTool(), "unzip");

    // The message is compared as a whole. With only zip missing it is the zip line, the "Folders
    // searched" line and the warning; with both tools found it is empty. The searched folders name
    // just the absolute entry, not "relative" or ".".
    std::string expected;
    if (c.zip != Place::OnPath)
        expected += "Zip utility not found on PATH.\n";
    if (c.unzip != Place::OnPath)
        expected += "Unzip utility not found on PATH.\n";
    if (!expected.empty())
        expected += "Folders searched: " + path.folder() + "\n" + kWarning;
    EXPECT_EQ(found.message, expected);
}

const DiscoveryCase kDiscoveryCases[] = {
    {"BothHereOnly", Place::Here, Place::Here},         {"BothOnPath", Place::OnPath, Place::OnPath},
    {"ZipHereUnzipOnPath", Place::Here, Place::OnPath}, {"ZipIsAFolderHere", Place::HereAsFolder, Place::OnPath},
    {"ZipNowhere", Place::Nowhere, Place::OnPath},      {"UnzipNowhere", Place::OnPath, Place::Nowhere},
    {"BothNowhere", Place::Nowhere, Place::Nowhere},
};

INSTANTIATE_TEST_SUITE_P(Cases, DiscoverToolsTest, testing::ValuesIn(kDiscoveryCases),
                         [](const testing::TestParamInfo<DiscoveryCase>& testInfo) {
                             return std::string(testInfo.param.name);
                         });

void WriteExecutable(const fs::path& path)
{
    WriteFile(path, "#!/bin/sh\n");
    // This replaces the file's permissions with read, write and execute for the owner; without the
    // execute bit the lookup would pass the file over.
    fs::permissions(path, fs::perms::owner_all);
}

TEST(LocateTool, LooksBareNamesUpInAbsolutePathEntriesOnly)
{
    TempDir temp;
    const fs::path bin = temp.path() / "bin";
    const fs::path here = temp.path() / "here";
    WriteExecutable(bin / "vorlane-tool");
    // The same name is in both folders, so the path that comes back tells which entry of PATH was
    // used.
    WriteExecutable(here / "vorlane-tool");
    WriteExecutable(here / "other-tool");
    WriteFile(bin / "not-executable", "");
    fs::create_directories(bin / "a-folder");

    const fs::path startDir = fs::current_path();
    fs::current_path(here);
    {
        // The leading colon makes an empty entry. It and the two relative ones stand before bin,
        // so a lookup that followed them would find the copy in the current directory first.
        const std::string path = ":.:relative:" + bin.string();
        EnvGuard guard("PATH", path.c_str());
        const Result<NarrowString> onPath = LocateTool("vorlane-tool");
        ASSERT_TRUE(onPath.ok()) << onPath.message();
        EXPECT_EQ(*onPath, (bin / "vorlane-tool").string());
        // Present only in the current directory, which empty and relative entries would mean.
        const Result<NarrowString> onlyHere = LocateTool("other-tool");
        EXPECT_FALSE(onlyHere.ok());
        EXPECT_NE(onlyHere.message().find("not found on PATH"), std::string::npos) << onlyHere.message();
        // Both names exist in bin: a match there counts only when it is a file and can be
        // executed.
        EXPECT_FALSE(LocateTool("not-executable").ok());
        EXPECT_FALSE(LocateTool("a-folder").ok());
        // A path is taken as it stands, made absolute.
        const Result<NarrowString> relative = LocateTool("./other-tool");
        ASSERT_TRUE(relative.ok()) << relative.message();
        // The current directory is put in front and nothing else is tidied, so the "./" stays in
        // the result.
        EXPECT_EQ(*relative, here.string() + "/./other-tool");
        // A name with a slash skips PATH, and its failure has its own message, about the file and
        // not about PATH.
        const Result<NarrowString> missing = LocateTool((bin / "missing").string());
        EXPECT_FALSE(missing.ok());
        EXPECT_NE(missing.message().find("is not an executable file"), std::string::npos) << missing.message();
    }
    fs::current_path(startDir);
}

} // namespace
} // namespace vorlane::test
