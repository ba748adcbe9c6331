/*
 * Checks two separate ways of finding external programs. DiscoverTools looks for zip and unzip in
 * the folder it is given, falls back to the bare name, and composes a message about what is
 * missing; a table of cases drives that test. LocateTool resolves one name to an executable file
 * through PATH or as a path, and its test changes the process's current directory and PATH to tell
 * the sources apart.
 */
#include "support/temp_dir.h"
#include "trim/tool_lookup.h"
#include "trim/trim_session.h"

#include "../sys/env_guard.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

// The leading newline follows a line that already ends in one, so a blank line separates the
// warning from the list of missing tools.
const std::string kWarning = "\nThis program will not function correctly without the ZIP and UNZIP utilities;\n"
                             "if these utilities are not in the current PATH,\nplease EXIT this program now.";

struct DiscoveryCase {
    const char* name;
    bool zipThere;
    bool unzipThere;
    // Read only when zipThere is set.
    bool zipIsFolder;
};

class DiscoverToolsTest : public testing::TestWithParam<DiscoveryCase> {};

TEST_P(DiscoverToolsTest, TakesToolsFromTheCurrentDirectoryOrByBareName)
{
    const DiscoveryCase& c = GetParam();
    TempDir start;
    if (c.zipThere) {
        // A folder called zip counts as found, and the plain files are empty and never made
        // executable: this lookup is expected to go by existence alone.
        if (c.zipIsFolder)
            fs::create_directory(start.path() / "zip");
        else
            WriteFile(start.path() / "zip", "");
    }
    if (c.unzipThere)
        WriteFile(start.path() / "unzip", "");

    TrimSession session;
    const ToolDiscovery found = session.DiscoverTools(NarrowToWide(start.path().string())); // no trailing "/"
    // The names are appended to this directly, so the expected paths rely on it ending in a slash,
    // though DiscoverTools got the folder without one.
    const std::string current = start.folder();
    EXPECT_EQ(found.zipFound, c.zipThere);
    EXPECT_EQ(found.unzipFound, c.unzipThere);
    EXPECT_EQ(WideToNarrow(session.ZipTool()), c.zipThere ? current + "zip" : "zip");
    EXPECT_EQ(WideToNarrow(session.UnzipTool()), c.unzipThere ? current + "unzip" : "unzip");

    // The order is fixed: zip's line, then unzip's, then the warning once. With both tools found
    // the message must be empty.
    std::string expected;
    if (!c.zipThere)
        expected += "Zip utility not found in Current Directory:   " + current + "\n";
    if (!c.unzipThere)
        expected += "unZip utility not found in Current Directory: " + current + "\n";
    if (!expected.empty())
        expected += kWarning;
    EXPECT_EQ(found.message, expected);
}

const DiscoveryCase kDiscoveryCases[] = {
    {"Both", true, true, false},        {"OnlyZip", true, false, false}, {"OnlyUnzip", false, true, false},
    {"Neither", false, false, false},   {"ZipIsAFolder", true, true, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, DiscoverToolsTest, testing::ValuesIn(kDiscoveryCases),
                         [](const testing::TestParamInfo<DiscoveryCase>& info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters and digits.
                             return std::string(info.param.name);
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

    // The current directory belongs to the whole process. It is saved here and put back at the
    // end, so that later tests do not run inside a temporary folder.
    const fs::path startDir = fs::current_path();
    fs::current_path(here);
    {
        // The leading colon makes an empty entry, which by convention means the current directory,
        // as "." does. All three unusable entries come before bin, so a lookup that honoured
        // either of those two would pick the copy in here first.
        const std::string path = ":.:relative:" + bin.string();
        EnvGuard guard("PATH", path.c_str());
        std::string why;
        EXPECT_EQ(LocateTool(u"vorlane-tool", why), (bin / "vorlane-tool").string());
        // Present only in the current directory, which empty and relative entries would mean.
        EXPECT_EQ(LocateTool(u"other-tool", why), std::nullopt);
        EXPECT_NE(why.find("nor on PATH"), std::string::npos);
        EXPECT_EQ(LocateTool(u"not-executable", why), std::nullopt);
        EXPECT_EQ(LocateTool(u"a-folder", why), std::nullopt);
        // A path is taken as it stands, made absolute.
        EXPECT_EQ(LocateTool(u"./other-tool", why), here.string() + "/./other-tool");
        // A name with a slash skips the PATH search, hence a different reason from the one for a
        // bare name.
        EXPECT_EQ(LocateTool(NarrowToWide((bin / "missing").string()), why), std::nullopt);
        EXPECT_NE(why.find("is not an executable file"), std::string::npos);
    }
    fs::current_path(startDir);
}

} // namespace
} // namespace vorlane::test
