#include "sys/temp_area.h"

#include "env_guard.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "tree_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace vorlane {
namespace {

TEST(TempRootTest, TakesTmpdirOnlyWhenItIsAUsableFolder)
{
    test::TempDir dir;
    test::WriteFile(dir.path() / "file", "x");
    const std::string folder = dir.path().string();
    const std::string withSeparator = folder + "/";
    const std::string file = (dir.path() / "file").string();
    const struct {
        const char* tmpdir;
        std::string expected;
    } cases[] = {
        {folder.c_str(), withSeparator},
        {withSeparator.c_str(), withSeparator},
        {nullptr, "/tmp/"},
        {"", "/tmp/"},
        {"relative", "/tmp/"},
        {file.c_str(), "/tmp/"},
        {"/nonexistent/folder", "/tmp/"},
    };
    for (const auto& c : cases) {
        test::EnvGuard guard("TMPDIR", c.tmpdir);
        EXPECT_EQ(WideToNarrow(TempRoot()), c.expected) << (c.tmpdir ? c.tmpdir : "(unset)");
    }
}

TEST(TempRootTest, SkipsAFolderWeCannotWriteTo)
{
    test::TempDir dir;
    fs::create_directory(dir.path() / "locked");
    fs::permissions(dir.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const std::string locked = (dir.path() / "locked").string();
    test::EnvGuard guard("TMPDIR", locked.c_str());
    EXPECT_TRUE(test::RunUnprivileged({dir.path()}, [] { return WideToNarrow(TempRoot()) == "/tmp/"; }).ok);
}

TEST(MakePrivateDirectoryTest, MakesUniqueFoldersOnlyWeCanEnter)
{
    test::TempDir dir;
    const WideString parent = NarrowToWide(dir.folder());
    WideString first;
    WideString second;
    ASSERT_TRUE(MakePrivateDirectory(parent, "vorlane-", first).ok());
    ASSERT_TRUE(MakePrivateDirectory(parent.substr(0, parent.size() - 1), "vorlane-", second).ok());
    EXPECT_NE(first, second);
    for (const WideString& made : {first, second}) {
        const std::string path = WideToNarrow(made);
        EXPECT_TRUE(path.starts_with(dir.folder() + "vorlane-")) << path;
        EXPECT_TRUE(path.ends_with("/")) << path;
        EXPECT_TRUE(fs::is_directory(path)) << path;
        EXPECT_EQ(test::PermissionsOf(path), fs::perms::owner_all) << path;
    }
}

TEST(MakePrivateDirectoryTest, FailsWithAReason)
{
    test::TempDir dir;
    const WideString parent = NarrowToWide(dir.folder());
    const struct {
        WideString parent;
        const char* prefix;
    } cases[] = {
        {parent + u"missing/", "x-"},
        {u"", "x-"},
        {parent, "sub/x-"},
    };
    for (const auto& c : cases) {
        WideString made = u"unchanged";
        const Status status = MakePrivateDirectory(c.parent, c.prefix, made);
        EXPECT_FALSE(status.ok()) << WideToNarrow(c.parent) << c.prefix;
        EXPECT_FALSE(status.message().empty());
        EXPECT_EQ(made, u"unchanged");
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

} // namespace
} // namespace vorlane
