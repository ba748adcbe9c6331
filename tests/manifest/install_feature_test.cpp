/*
 * Checks the InstallFeature record by itself, without any XML: what a fresh record holds, which
 * record is kept when an id repeats, how the map orders its ids, and how a display name is
 * resolved. Records are built by hand and put into maps the way a reader would add them. The
 * display name test also needs a TextLookup, as a name starting with a percent sign is a key into
 * the kit's texts.
 */
#include "manifest/install_feature.h"

#include "l10n/text_lookup.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <vector>

using vorlane::InstallFeature;
using vorlane::InstallFeatureMap;
using vorlane::RequiredFeature;
using vorlane::TextLookup;
using vorlane::WideString;

namespace {

RequiredFeature Requirement(const WideString& id, std::int64_t size)
{
    // Designated initializers must follow the order in which the members are declared; members not
    // named here take their defaults.
    return RequiredFeature{.id = id, .size = size, .action = u"install"};
}

TEST(InstallFeatureRecords, FreshRecordHoldsOnlyItsId)
{
    const InstallFeature feature(u"Quillon.Spell");
    EXPECT_EQ(feature.id, u"Quillon.Spell");
    EXPECT_EQ(feature.required, u"");
    EXPECT_TRUE(feature.name.empty());
    EXPECT_EQ(feature.uncompressedSize, 0);
    EXPECT_FALSE(feature.hasInstallAction);
    EXPECT_TRUE(feature.requirements.empty());
}

TEST(InstallFeatureRecords, FirstRecordForAnIdStays)
{
    InstallFeature feature(u"f");
    feature.AddRequirement(Requirement(u"r", 1));
    feature.AddRequirement(Requirement(u"r", 2));
    feature.AddRequirement(Requirement(u"s", 3));
    ASSERT_EQ(feature.requirements.size(), 2u);
    EXPECT_EQ(feature.requirements.at(u"r").size, 1);

    InstallFeatureMap map;
    InstallFeature first(u"f");
    first.name = u"first";
    InstallFeature second(u"f");
    second.name = u"second";
    map.try_emplace(first.id, std::move(first));
    // When the key is already there, try_emplace inserts nothing and does not move from its
    // arguments, so the first record stays as it was.
    map.try_emplace(second.id, std::move(second));
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at(u"f").name, u"first");
}

TEST(InstallFeatureRecords, IdsSortByUtf16CodeUnits)
{
    // Upper case before lower case, a prefix before its extensions, and a
    // surrogate pair (U+1F600) before U+FF21 although its code point is higher.
    const std::vector<WideString> expected{u"B", u"Z", u"a", u"ab", u"abc", u"\u00E9", u"\U0001F600", u"\uFF21"};
    InstallFeatureMap map;
    // Inserted from last to first, so the order found below comes from the map and not from the
    // insertion.
    for (auto it = expected.rbegin(); it != expected.rend(); ++it)
        map.try_emplace(*it, InstallFeature(*it));
    std::vector<WideString> visited;
    for (const auto& [id, feature] : map)
        visited.push_back(id);
    // The surrogate pair begins with the unit 0xD83D, which is below 0xFF21; comparing by code
    // point would swap the last two.
    EXPECT_EQ(visited, expected);
}

TEST(InstallFeatureRecords, DisplayNameResolvesAPercentKeyOnce)
{
    vorlane::test::TempDir dir;
    vorlane::test::WriteFile(dir.path() / "deploy/install_en.properties", "spell.name=Spell checker\nempty=\n");
    TextLookup texts(dir.folder());
    // This folder does not exist, so the lookup has no texts and answers every key with an empty
    // one.
    TextLookup noTexts(dir.folder() + "elsewhere/");

    struct Case {
        WideString name;
        WideString shown;
    };
    // Only a percent sign at the very start marks a key, so "Spell %spell.name" is shown as it is.
    // A key whose text is missing or empty leaves the name unchanged, percent sign included.
    const Case cases[] = {
        {u"%spell.name", u"Spell checker"},
        {u"%missing", u"%missing"},
        {u"%empty", u"%empty"},
        {u"Spell %spell.name", u"Spell %spell.name"},
        {u"%", u"%"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        InstallFeature feature(u"id");
        feature.name = c.name;
        EXPECT_EQ(feature.GetDisplayName(texts), c.shown) << vorlane::WideToNarrow(c.name);
        // The resolved text is kept: no other table is needed for it again.
        EXPECT_EQ(feature.GetDisplayName(noTexts), c.shown) << vorlane::WideToNarrow(c.name);
    }
}

} // namespace
