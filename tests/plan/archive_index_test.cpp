#include "plan/archive_selection.h"
#include "support/temp_dir.h"
#include "support/zip_writer.h"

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

struct StoredName {
    const char* name;
    bool madeOnMsDos;
    bool selected; // by the prefix "com.acme"
};

// unzip extracts a name that an MS-DOS writer stored with "\\" (and no "/")
// into folders; the plan lists it as stored and the rule applies to the path.
const StoredName kStoredNames[] = {
    {"plugins\\com.acme.gone_1.jar", true, true},
    {"plugins\\com.acme.gone_1.0\\lib\\x.jar", true, true},
    {"com.acme.gone_1.0\\META-INF\\MANIFEST.MF", true, true},
    {"plugins\\.cache\\com.acme.gone_1.jar", true, false}, // a dot folder is left alone
    {"plugins\\com.acme.gone_1.jar", false, false},        // made on Unix: one name with "\\" in it
    {"plugins/sub\\com.acme.gone_1.jar", true, false},     // a "/" too: the "\\" is part of the name
    {"plugins/com.acme.gone_1.jar", true, true},
    {"plugins\\org.other_1.jar", true, false},
};

TEST(ArchiveSelectionTest, BackslashesSeparateFoldersWhereUnzipExtractsThemSo)
{
    test::TempDir dir;
    for (const StoredName& c : kStoredNames) {
        SCOPED_TRACE(c.name);
        test::RawEntry entry = test::RawEntry::File(c.name, "bytes");
        if (c.madeOnMsDos)
            entry.MadeOnMsDos();
        const std::string archive = (dir.path() / "site.zip").string();
        test::WriteFile(archive, test::BuildZip({entry, test::RawEntry::File("site.xml", "<site/>")}));
        const Result<ArchiveListing> listing = ReadArchiveListing(archive);
        ASSERT_TRUE(listing.ok()) << listing.message();
        const std::vector<WideString> prefixes = {u"com.acme"};
        const ArchiveSelection walked = SelectFiles(listing->files, prefixes);
        EXPECT_EQ(walked.entries, c.selected ? std::vector<NarrowString>{c.name} : std::vector<NarrowString>{});
        EXPECT_EQ(ArchiveIndex(listing->files).Select(prefixes).entries, walked.entries);
    }
}

} // namespace
} // namespace vorlane
