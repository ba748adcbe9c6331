#include "plan/archive_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlane {
namespace {

std::vector<ArchiveFile> Files()
{
    std::vector<ArchiveFile> files;
    std::uint64_t size = 1;
    for (const char* name :
         {"site.xml", "features/org.a.feature_1.0.jar", "plugins/org.a_1.0.jar", "plugins/ORG.A.UI_1.0.jar",
          "plugins/org.ab_1.0.jar", "plugins/org.a.dir_1.0/", "plugins/org.a.dir_1.0/plugin.xml",
          "plugins/org.a.dir_1.0/lib/x.jar", ".hidden/org.a_1.0.jar", "plugins/.org.a.cache/org.a_2.jar",
          "org.a.top.jar", "deep/er/org.a.z/file", "plugins/org.b_1.0.jar", "plugins/Org.A.mixed.jar",
          "plugins/org.\xe9t\xe9_1.jar"}) {
        files.push_back({name, size, 100 + size});
        size *= 2;
    }
    return files;
}

// The index finds exactly what a walk of every file with the rule finds,
// and whether it finds anything.
TEST(ArchiveIndexTest, SelectsWhatTheRuleSelects)
{
    const std::vector<ArchiveFile> files = Files();
    const ArchiveIndex index(files);
    const std::vector<std::vector<WideString>> cases = {
        {},
        {u"org.a"},
        {u"org.a."},
        {u"ORG.A.UI"},
        {u"org.ab", u"org.b"},
        {u"org.a.dir"},
        {u"site"},
        {u"nothing.matches"},
        {u"org.\u00e9t"},
        {u"org.a", u"org.a.dir", u"deep"},
    };
    for (const std::vector<WideString>& prefixes : cases) {
        const ArchiveSelection walked = SelectFiles(files, prefixes);
        const ArchiveSelection found = index.Select(prefixes);
        EXPECT_EQ(found.entries, walked.entries) << (prefixes.empty() ? "none" : WideToNarrow(prefixes.front()));
        EXPECT_EQ(found.bytes, walked.bytes);
        EXPECT_EQ(found.storedBytes, walked.storedBytes);
        EXPECT_EQ(index.SelectsAny(prefixes), !walked.entries.empty());
    }
    // A walk that finds something, so the comparison above means something.
    EXPECT_GE(SelectFiles(files, {u"org.a"}).entries.size(), 5u);
}

} // namespace
} // namespace vorlane
