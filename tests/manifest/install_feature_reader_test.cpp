/*
 * Checks how the installfeature elements of a manifest become InstallFeature records, including
 * fallback texts, size sums, the install mark and which record wins for a repeated id. Most tests
 * write a small install.xml, load it as an XmlDocument and run a query-driven read on it; the rest
 * call the text helpers directly. Two faster paths, the walk over requirement entries and the read
 * that fills both maps at once, are held against the slower queries they replace. A change to a
 * query or to its faster counterpart therefore has to be made in both.
 */
#include "manifest/install_feature_reader.h"
#include "manifest/manifest_texts.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using vorlane::InstallFeature;
using vorlane::InstallFeatureMap;
using vorlane::WideString;
using vorlane::XmlDocument;

namespace {

// The two queries the reader is run with, read on their own.
vorlane::Result<InstallFeatureMap> ReadAllInstallFeatures(const XmlDocument& document, bool evaluateActions)
{
    return vorlane::ReadInstallFeatures(document, vorlane::kAllFeaturesQuery, evaluateActions);
}

vorlane::Result<InstallFeatureMap> ReadShownInstallFeatures(const XmlDocument& document, bool evaluateActions)
{
    return vorlane::ReadInstallFeatures(document, vorlane::kShownFeaturesQuery, evaluateActions);
}

class ReaderTest : public ::testing::Test {
protected:
    XmlDocument Manifest(const std::string& features)
    {
        // Each call writes the same install.xml again, with the given elements placed directly
        // under kit/install.
        vorlane::test::WriteFile(dir.path() / "install.xml",
                                 "<?xml version=\"1.0\"?>\n<kit><install>\n" + features + "</install></kit>\n");
        // A failed load becomes an empty document, which tests as false; callers check for that
        // before they trust a reading.
        return vorlane::LoadXmlDocument((dir.path() / "install.xml").string()).value_or(XmlDocument());
    }

    // The one record that reading a single installfeature gives.
    InstallFeature ReadOne(const std::string& feature, bool evaluateActions = false)
    {
        const XmlDocument doc = Manifest(feature);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(doc);
        const InstallFeatureMap map = ReadAllInstallFeatures(doc, evaluateActions).value_or({});
        EXPECT_EQ(map.size(), 1u) << feature;
        // The placeholder record lets the caller's comparisons fail normally, where begin() of an
        // empty map must not be dereferenced.
        return map.empty() ? InstallFeature(u"?") : map.begin()->second;
    }

    vorlane::test::TempDir dir;
};

TEST_F(ReaderTest, InstallFeatureAttributesAndTheirFallbacks)
{
    struct Case {
        std::string attributes;
        WideString id, name, description, required, version, show, defaultAttr, mergeaction;
    };
    // A missing or empty name falls back to the id, and a missing or empty description to the name
    // found that way. The other attributes tell the two apart: missing gives "undefined", empty
    // stays empty. A missing id gives an empty text and not "undefined", so version="2" alone
    // yields three empty texts. Attribute names are case-sensitive, which is why ID="upper" is
    // passed over for id="b".
    const Case cases[] = {
        {R"(id="a" name="Spell" description="Checks" required="true" version="1.2" show="true" default="false" mergeaction="keep")",
         u"a", u"Spell", u"Checks", u"true", u"1.2", u"true", u"false", u"keep"},
        {R"(id="a")", u"a", u"a", u"a", u"undefined", u"undefined", u"undefined", u"undefined", u"undefined"},
        {R"(id="a" name="" description="" required="" version="" show="" default="" mergeaction="")", u"a", u"a", u"a",
         u"", u"", u"", u"", u""},
        {R"(id="a" name="%a.name")", u"a", u"%a.name", u"%a.name", u"undefined", u"undefined", u"undefined",
         u"undefined", u"undefined"},
        {R"(version="2")", u"", u"", u"", u"undefined", u"2", u"undefined", u"undefined", u"undefined"},
        {R"(name="Only name" description="")", u"", u"Only name", u"Only name", u"undefined", u"undefined",
         u"undefined", u"undefined", u"undefined"},
        {R"(ID="upper" Name="upper" id="b")", u"b", u"b", u"b", u"undefined", u"undefined", u"undefined", u"undefined",
         u"undefined"},
    };
    for (const Case& c : cases) {
        const InstallFeature f = ReadOne("<installfeature " + c.attributes + "/>");
        // Set after the reading, so it labels the field comparisons below; a failure inside
        // ReadOne prints the element itself.
        SCOPED_TRACE(c.attributes);
        EXPECT_EQ(f.id, c.id);
        EXPECT_EQ(f.name, c.name);
        EXPECT_EQ(f.description, c.description);
        EXPECT_EQ(f.required, c.required);
        EXPECT_EQ(f.version, c.version);
        EXPECT_EQ(f.show, c.show);
        EXPECT_EQ(f.defaultAttr, c.defaultAttr);
        EXPECT_EQ(f.mergeaction, c.mergeaction);
    }
}

TEST_F(ReaderTest, RequirementAttributesAndTheirFallbacks)
{
    const InstallFeature f =
        ReadOne("<installfeature id=\"a\"><requirements>"
                "<feature id=\"r1\" action=\"install\" deferredEnable=\"yes\" download-size=\"33\" match=\"perfect\" "
                "mergeaction=\"m\" size=\"4\" url=\"u\" version=\"1\"/>"
                "<feature url=\"\"/>"
                "<feature/>"
                "<feature version=\"shadowed\"/>"
                "</requirements>"
                "<feature id=\"not-under-requirements\"/>"
                "<other><feature id=\"nested\"/></other>"
                "</installfeature>");
    // Only features directly inside requirements count, so the one beside that element and the one
    // inside "other" are left out. Of the four inside, r1 has its own key and those without an id
    // meet under "undefined".
    ASSERT_EQ(f.requirements.size(), 2u);
    const auto& full = f.requirements.at(u"r1");
    EXPECT_EQ(full.action, u"install");
    EXPECT_EQ(full.deferredEnable, u"yes");
    // The two sizes are parsed to numbers, unlike the other attributes, which are kept as text.
    EXPECT_EQ(full.downloadSize, 33);
    EXPECT_EQ(full.match, u"perfect");
    EXPECT_EQ(full.mergeaction, u"m");
    EXPECT_EQ(full.size, 4);
    EXPECT_EQ(full.url, u"u");
    EXPECT_EQ(full.version, u"1");

    // Entries without an id share "undefined": the first one stays.
    const auto& bare = f.requirements.at(u"undefined");
    // The empty url identifies the survivor: had the later entry with version="shadowed" replaced
    // it, url would be "undefined" and version "shadowed".
    EXPECT_EQ(bare.url, u"");
    for (const WideString* field : {&bare.action, &bare.deferredEnable, &bare.match, &bare.mergeaction, &bare.version})
        EXPECT_EQ(*field, u"undefined");
    // A missing size reads as 0, since a number has no "undefined" form.
    EXPECT_EQ(bare.downloadSize, 0);
    EXPECT_EQ(bare.size, 0);
}

TEST(ParseIntegerText, ReadsLikeAtol)
{
    // The bounds are those of a 64-bit integer, so the expected values do not depend on how wide
    // long is on the platform.
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        WideString text;
        std::int64_t value;
    };
    // Leading ASCII white space is skipped, one sign may follow, and digits are read up to the
    // first character that is not one. "0x1F" thus stops at x and gives 0, and "- 5" gives 0
    // because the digit must come straight after the sign. The no-break space is not skipped and
    // the full-width digit is not a digit, so both give 0. Values out of range stop at the nearest
    // limit: 9223372036854775808 is one too many and gives the maximum.
    const Case cases[] = {
        {u"12", 12},
        {u"  12abc", 12},
        {u"abc", 0},
        {u"-5", -5},
        {u"+7", 7},
        {u"", 0},
        {u"\t\n\v\f\r 9", 9},
        {u"- 5", 0},
        {u"--5", 0},
        {u"0x1F", 0},
        {u"007", 7},
        {u"1 2", 1},
        {u"\u00A012", 0},
        {u"\uFF11", 0},
        {u"3000000000", 3000000000},
        {u"9223372036854775807", kMax},
        {u"9223372036854775808", kMax},
        {u"99999999999999999999999", kMax},
        {u"-9223372036854775808", kMin},
        {u"-99999999999999999999999", kMin},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vorlane::ParseIntegerText(c.text), c.value) << vorlane::WideToNarrow(c.text);
}

TEST_F(ReaderTest, UncompressedSizeIsTheSumOfAllSizesInBytes)
{
    struct Case {
        std::string requirements;
        std::int64_t bytes;
    };
    // Sizes are counted in units of 1024 bytes, so 100 and 20 give 120 * 1024 = 122880. Each size
    // goes through the same lenient parsing as above: "  12abc" counts as 12, "abc" as 0, and a
    // negative size lowers the sum. The download size is not part of it. 2097152 + 1048576 =
    // 3145728 units make 3221225472 bytes, more than 32 bits can hold as a signed number. A sum
    // that would pass the 64-bit maximum stays at the maximum and does not wrap to a negative
    // size.
    const Case cases[] = {
        {"", 0},
        {R"(<feature id="a" size="100"/><feature id="b" size="20"/>)", 120 * 1024},
        {R"(<feature id="a" size="  12abc"/><feature id="b" size="abc"/>)", 12 * 1024},
        {R"(<feature id="a" size="-5"/>)", -5 * 1024},
        // A shadowed duplicate still counts.
        {R"(<feature id="a" size="1"/><feature id="a" size="2"/>)", 3 * 1024},
        {R"(<feature id="a" download-size="99"/>)", 0},
        // Beyond 2 GiB in total: the true size.
        {R"(<feature id="a" size="2097152"/><feature id="b" size="1048576"/>)", std::int64_t{3} << 30},
        {R"(<feature id="a" size="9223372036854775807"/><feature id="b" size="5"/>)",
         std::numeric_limits<std::int64_t>::max()},
    };
    for (const Case& c : cases) {
        const InstallFeature f =
            ReadOne("<installfeature id=\"x\"><requirements>" + c.requirements + "</requirements></installfeature>");
        EXPECT_EQ(f.uncompressedSize, c.bytes) << c.requirements;
    }
    // An installfeature with no requirements element at all gives the same 0 as one whose
    // requirements element is empty.
    EXPECT_EQ(ReadOne("<installfeature id=\"x\"/>").uncompressedSize, 0);
}

TEST_F(ReaderTest, InstallActionMark)
{
    struct Case {
        std::string requirements;
        bool evaluated;
    };
    // The mark is false only when there is at least one entry and every entry says "uninstall", in
    // whatever case. With no entries it is true. Any other action counts as installing: a missing
    // one, an empty one, or "uninstall " with its trailing space. In the last case the second "a"
    // never reaches the requirements map, yet its action still decides, so the mark has to be
    // worked out from the elements and not from the map.
    const Case cases[] = {
        {"", true},
        {R"(<feature id="a" action="uninstall"/><feature id="b" action="UnInstall"/>)", false},
        {R"(<feature id="a" action="uninstall"/><feature id="b"/>)", true},
        {R"(<feature id="a" action="uninstall"/><feature id="b" action="install"/>)", true},
        {R"(<feature id="a" action="uninstall "/>)", true},
        {R"(<feature id="a" action=""/>)", true},
        {R"(<feature id="a" action="uninstall"/><feature id="a" action="install"/>)", true},
    };
    for (const Case& c : cases) {
        const std::string feature =
            "<installfeature id=\"x\"><requirements>" + c.requirements + "</requirements></installfeature>";
        EXPECT_EQ(ReadOne(feature, true).hasInstallAction, c.evaluated) << c.requirements;
        // Without evaluation the mark stays false whatever the entries say, so false alone does
        // not mean that a feature only uninstalls.
        EXPECT_FALSE(ReadOne(feature, false).hasInstallAction) << c.requirements;
    }
}

TEST_F(ReaderTest, AllAndShownQueriesKeepTheFirstRecordPerId)
{
    // The fixture separates the two queries. "hidden" and "upper" are in the full map only,
    // because show must be exactly "true". "nameless" is missing from the shown map because that
    // query also wants a name attribute. The installfeature without attributes and the one inside
    // "group" are in neither.
    const XmlDocument doc = Manifest(R"(<installfeature id="b" name="B first" show="true"/>
<installfeature id="a" name="A" show="true"/>
<installfeature id="b" name="B second" show="true"/>
<installfeature id="hidden" name="H" show="false"/>
<installfeature id="upper" name="U" show="TRUE"/>
<installfeature id="nameless" show="true"/>
<installfeature/>
<group><installfeature id="nested" name="N" show="true"/></group>
)");
    ASSERT_TRUE(doc);
    // Writes a map as "id=name " in key order, so one comparison covers which ids are present,
    // their order and which record was kept.
    auto ids = [](const InstallFeatureMap& map) {
        std::string text;
        for (const auto& [id, feature] : map)
            text += vorlane::WideToNarrow(id) + "=" + vorlane::WideToNarrow(feature.name) + " ";
        return text;
    };
    vorlane::Result<InstallFeatureMap> readAll = ReadAllInstallFeatures(doc, false);
    vorlane::Result<InstallFeatureMap> readShown = ReadShownInstallFeatures(doc, false);
    ASSERT_TRUE(readAll.ok() && readShown.ok());
    InstallFeatureMap& all = *readAll;
    const InstallFeatureMap& shown = *readShown;
    // "nameless=nameless" is the name fallback at work; an element without an id would have shown
    // up as "= " at the front.
    EXPECT_EQ(ids(all), "a=A b=B first hidden=H nameless=nameless upper=U ");
    EXPECT_EQ(ids(shown), "a=A b=B first ");

    // Merged into a map, a second reading adds only ids that are new; the
    // records stay separate per map.
    all.at(u"a").name = u"changed";
    InstallFeatureMap again = ReadAllInstallFeatures(doc, false).value_or({});
    // merge moves over only the entries whose key is not yet in the target, so the changed "a"
    // survives and the fresh "a" stays behind in the second map.
    all.merge(again);
    EXPECT_EQ(all.at(u"a").name, u"changed");
    // The shown map was read before the change and still has the old name, so the maps do not
    // share their records.
    EXPECT_EQ(shown.at(u"a").name, u"A");
}

TEST_F(ReaderTest, NoDocumentOrNoListReadsNothing)
{
    const XmlDocument doc = Manifest("<installfeature id=\"a\"/>");
    // Three ways to get no node list: no document, a query that does not parse, and a valid query
    // whose result is a number. All are reported with the same message.
    const vorlane::Result<InstallFeatureMap> refused[] = {
        ReadAllInstallFeatures(XmlDocument(), false),
        vorlane::ReadInstallFeatures(doc, u"//installfeature[", false),
        vorlane::ReadInstallFeatures(doc, u"count(//installfeature)", false),
    };
    for (const vorlane::Result<InstallFeatureMap>& read : refused) {
        EXPECT_FALSE(read.ok());
        EXPECT_EQ(read.message(), vorlane::kFeaturesUnselectable);
    }
    // A valid query that matches nothing is a success with an empty map, which keeps "no features"
    // apart from "could not ask".
    const vorlane::Result<InstallFeatureMap> nothing = vorlane::ReadInstallFeatures(doc, u"//nothing", false);
    ASSERT_TRUE(nothing.ok());
    EXPECT_TRUE(nothing->empty());
}

TEST(LowerCase, MapsOnlyWhatTowlowerMaps)
{
    // Only the letters change; the hyphen, the underscore and the digits pass through.
    EXPECT_EQ(vorlane::LowerCase(u"UnInstall-AZ_az09"), u"uninstall-az_az09");
    EXPECT_EQ(vorlane::LowerCase(u""), u"");
}

} // namespace

namespace {

TEST_F(ReaderTest, RequirementWalkSelectsWhatTheRequirementsQuerySelects)
{
    // Three entries of the first feature qualify: "1", "2" and "3", the last from a second
    // requirements element. A feature needs an attribute of its own, so the bare one is skipped,
    // and so is the one with only xmlns:n, as a namespace declaration is not an attribute in
    // XPath. A namespace on the entry or on its group rules it out, whether given by prefix or by
    // default. Groups nested in requirements or in "group" are not entered.
    const XmlDocument doc = Manifest(R"(<installfeature id="a" xmlns:q="urn:q">
  <requirements><feature id="1"/><feature/><!-- c --><feature id="2">text</feature>
    <feature xmlns="urn:other" id="other-namespace"/><q:feature id="prefixed"/><feature xmlns:n="urn:n" />
    <requirements><feature id="nested"/></requirements></requirements>
  <q:requirements><feature id="in-prefixed-group"/></q:requirements>
  <group><requirements><feature id="deeper"/></requirements></group>
  <requirements xmlns="urn:other"><feature id="default-namespace-group"/></requirements>
  <requirements><feature id="3" q:flag="x"/></requirements>
</installfeature>
<installfeature id="b"/>
)");
    ASSERT_TRUE(doc);
    const auto features = vorlane::SelectNodeList(doc, nullptr, WideString(vorlane::kAllFeaturesQuery));
    ASSERT_TRUE(features && features->size() == 2);
    // The second feature has no requirements, so the comparison also covers the case where both
    // ways find nothing.
    for (xmlNode* feature : *features) {
        // The feature is passed as the starting node here, so the query covers its own
        // requirements and not those of the whole document.
        const auto selected = vorlane::SelectNodeList(doc, feature, WideString(vorlane::kRequirementsQuery));
        ASSERT_TRUE(selected);
        std::vector<const xmlNode*> walked;
        vorlane::FindRequirementEntries(feature, walked);
        // The lists hold node pointers, so equality means the very same elements in the same
        // document order. That order matters, because the first entry for an id is the one kept.
        EXPECT_EQ(walked, std::vector<const xmlNode*>(selected->begin(), selected->end()));
    }
    std::vector<const xmlNode*> walked;
    vorlane::FindRequirementEntries(features->front(), walked);
    // A fixed count, so that the walk and the query cannot agree merely by both finding too
    // little.
    EXPECT_EQ(walked.size(), 3u);
}

} // namespace

namespace {

// Every field of every record, requirement entries included, one line per record.
std::string Describe(const InstallFeatureMap& map)
{
    using vorlane::WideToNarrow;
    std::string text;
    for (const auto& [key, f] : map) {
        // The map key and the record's own id are both written, since they can differ: a test
        // below files a record with the id "kept in all" under the key "hidden".
        text += WideToNarrow(key) + ": " + WideToNarrow(f.id) + "|" + WideToNarrow(f.name) + "|" +
                WideToNarrow(f.description) + "|" + WideToNarrow(f.required) + "|" + WideToNarrow(f.version) + "|" +
                WideToNarrow(f.show) + "|" + WideToNarrow(f.defaultAttr) + "|" + WideToNarrow(f.mergeaction) + "|" +
                std::to_string(f.uncompressedSize) + "|" + (f.hasInstallAction ? "installs" : "-");
        // The entries of one record go on the same line in key order, so a difference in a single
        // requirement shows up as a difference in its feature's line.
        for (const auto& [requirementKey, r] : f.requirements)
            text += " [" + WideToNarrow(requirementKey) + ": " + WideToNarrow(r.id) + "|" + WideToNarrow(r.action) +
                    "|" + WideToNarrow(r.deferredEnable) + "|" + std::to_string(r.downloadSize) + "|" +
                    WideToNarrow(r.match) + "|" + WideToNarrow(r.mergeaction) + "|" + std::to_string(r.size) + "|" +
                    WideToNarrow(r.url) + "|" + WideToNarrow(r.version) + "]";
        text += "\n";
    }
    return text;
}

// Reading both maps at once must give what the two queries give one after the
// other: the shown test per element stands in for the shown query.
TEST_F(ReaderTest, ReadingBothMapsAtOnceMatchesTheTwoQueries)
{
    // Each element tries one way in which a per-element test could stray from the query: blanks
    // around the value, upper case, a prefixed or missing attribute, an empty name, repeated ids,
    // a different namespace, nesting. The character reference is resolved when the file is parsed,
    // so "&#116;rue" is plainly "true", unlike the value written with the entity "yes".
    vorlane::test::WriteFile(dir.path() / "install.xml", R"(<?xml version="1.0"?>
<!DOCTYPE kit [ <!ENTITY yes "true"> <!ENTITY no "false"> ]>
<kit xmlns:q="urn:q"><install>
<installfeature id="plain" name="P" show="true"><requirements>
  <feature id="r2" size="3" action="uninstall"/><feature id="r1" size="4" url="u"/><feature id="r2" size="5"/>
</requirements></installfeature>
<installfeature id="empty-name" name="" show="true"/>
<installfeature id="no-name" show="true"/>
<installfeature id="hidden" name="H" show="false"/>
<installfeature id="no-show" name="N"/>
<installfeature id="empty-show" name="E" show=""/>
<installfeature id="upper" name="U" show="TRUE"/>
<installfeature id="blank-before" name="B" show=" true"/>
<installfeature id="blank-after" name="A" show="true "/>
<installfeature id="char-reference" name="C" show="&#116;rue"/>
<installfeature id="entity" name="Y" show="&yes;"/>
<installfeature id="entity-false" name="F" show="&no;"/>
<installfeature id="prefixed-show" name="S" q:show="true"/>
<installfeature id="prefixed-name" q:name="Q" show="true"/>
<installfeature id="upper-names" NAME="X" SHOW="true"/>
<installfeature id="dup" name="first, hidden" show="false"/>
<installfeature id="dup" name="second, shown" show="true"/>
<installfeature id="dup" name="third, shown" show="true"/>
<installfeature id="twice" name="shown first" show="true"/>
<installfeature id="twice" name="hidden later" show="false"/>
<installfeature name="only a name" show="true"/>
<q:installfeature id="other-namespace" name="O" show="true"/>
<group><installfeature id="nested" name="G" show="true"/></group>
</install></kit>
)");
    const XmlDocument doc = vorlane::LoadXmlDocument((dir.path() / "install.xml").string()).value_or(XmlDocument());
    ASSERT_TRUE(doc);

    // Both ways start from maps that already hold records, and each map keeps its own.
    InstallFeatureMap all;
    InstallFeatureMap shown;
    // The seeded records have ids that differ from their keys, which makes it visible later
    // whether a merge replaced them.
    all.try_emplace(u"hidden", InstallFeature(u"kept in all"));
    shown.try_emplace(u"plain", InstallFeature(u"kept in shown"));
    // Copied before anything is merged, so both ways start from equal maps.
    InstallFeatureMap queriedAll = all;
    InstallFeatureMap queriedShown = shown;
    InstallFeatureMap readAll = ReadAllInstallFeatures(doc, false).value_or({});
    InstallFeatureMap readShown = ReadShownInstallFeatures(doc, false).value_or({});
    queriedAll.merge(readAll);
    queriedShown.merge(readShown);
    // One pass over the document fills both maps, and a single result covers them, so they succeed
    // or fail together.
    vorlane::Result<vorlane::KitFeatures> both = vorlane::ReadAllAndShownInstallFeatures(doc, false);
    ASSERT_TRUE(both.ok());
    all.merge(both->all);
    shown.merge(both->shown);

    EXPECT_EQ(Describe(all), Describe(queriedAll));
    EXPECT_EQ(Describe(shown), Describe(queriedShown));
    // The fixture has elements on both sides of the test. A show value written
    // through an entity is not "true" to libxml2's query.
    std::string shownIds;
    // The seeded record has an empty name, so its id is written instead, giving "plain=kept in
    // shown". The reader has already put the id in place of an empty name, hence
    // "empty-name=empty-name".
    for (const auto& [id, feature] : shown)
        shownIds += vorlane::WideToNarrow(id) + "=" +
                    vorlane::WideToNarrow(feature.name.empty() ? feature.id : feature.name) + " ";
    EXPECT_EQ(shownIds, "=only a name char-reference=C dup=second, shown empty-name=empty-name "
                        "plain=kept in shown twice=shown first ");
    // The first record wins within each map separately: for "dup" the full map keeps the hidden
    // first element, while the shown map keeps the second, the first one it accepts.
    EXPECT_EQ(all.at(u"dup").name, u"first, hidden");
    EXPECT_EQ(all.at(u"hidden").id, u"kept in all");

    // The two maps hold separate records.
    all.at(u"twice").name = u"changed";
    EXPECT_EQ(shown.at(u"twice").name, u"shown first");
}

TEST_F(ReaderTest, ReadingBothMapsAtOnceWithoutADocumentOrWithNothingToSelect)
{
    // The combined reading fails with the same message as a single query, so callers need to
    // handle only one.
    const vorlane::Result<vorlane::KitFeatures> refused = vorlane::ReadAllAndShownInstallFeatures(XmlDocument(), false);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.message(), vorlane::kFeaturesUnselectable);
    // The document loads but holds no installfeature, so the reading succeeds with both maps
    // empty.
    const XmlDocument doc = Manifest("<feature id=\"not an installfeature\"/>");
    const vorlane::Result<vorlane::KitFeatures> none = vorlane::ReadAllAndShownInstallFeatures(doc, false);
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->all.empty());
    EXPECT_TRUE(none->shown.empty());
}

} // namespace

namespace {

// Requirement entries are read by a walk of their own; each field must hold
// what the general attribute reading gives, whatever the value is made of.
TEST_F(ReaderTest, RequirementValuesReadAsTheGeneralAttributeReadingReadsThem)
{
    // The values cover what a shortcut could get wrong: character references, a character outside
    // the 16-bit range, raw UTF-8, an entity inside a longer value, predefined entities, an empty
    // value, and attributes whose names differ only by prefix or case.
    vorlane::test::WriteFile(dir.path() / "install.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE install [ <!ENTITY part "org.part"> ]>
<install xmlns:q="urn:q"><installfeature id="a"><requirements>
<feature id="plain" url="features/x_1.0.jar" version="1.0.0.20240101" match="perfect" action="install"/>
<feature id="non-ascii" url="f&#xE9;ature/&#x4E2D;&#x1F600;" version="é" match="" action="ÜNINSTALL"/>
<feature id="entity" url="&part;.x" version="a&amp;b&lt;c" match="&#116;" action="&part;"/>
<feature id="prefixed" q:url="no" q:version="no" Url="no" url="yes"/>
</requirements></installfeature></install>
)");
    const XmlDocument doc = vorlane::LoadXmlDocument((dir.path() / "install.xml").string()).value_or(XmlDocument());
    ASSERT_TRUE(doc);
    const InstallFeatureMap map = ReadAllInstallFeatures(doc, false).value_or({});
    const auto entries = vorlane::SelectNodeList(doc, nullptr, u"//requirements/feature");
    // The query and the record must both hold all four entries, or the loop below could pass while
    // skipping some.
    ASSERT_TRUE(entries && entries->size() == 4);
    const vorlane::RequirementMap& requirements = map.at(u"a").requirements;
    ASSERT_EQ(requirements.size(), 4u);
    for (xmlNode* entry : *entries) {
        const WideString id = vorlane::ReadAttribute(entry, u"id").value_or(u"?");
        SCOPED_TRACE(vorlane::WideToNarrow(id));
        const vorlane::RequiredFeature& read = requirements.at(id);
        // Pairs each field with the attribute it is read from, so that both readings can be
        // compared in one loop.
        const std::pair<const WideString*, std::u16string_view> fields[] = {
            {&read.url, u"url"}, {&read.version, u"version"}, {&read.match, u"match"}, {&read.action, u"action"}};
        // The general reading reports a missing attribute as having no value; the fallback puts in
        // the text that the record uses for it.
        for (const auto& [field, name] : fields)
            EXPECT_EQ(*field, vorlane::ReadAttribute(entry, name).value_or(WideString(vorlane::kUndefinedText)))
                << vorlane::WideToNarrow(WideString(name));
    }
    // Literal expectations come last because the loop only shows that the two readings agree, not
    // that they are right. The emoji takes two UTF-16 units here.
    EXPECT_EQ(requirements.at(u"non-ascii").url, u"f\u00E9ature/\u4E2D\U0001F600");
    // The entity's text is joined to what follows it: "org.part" and ".x".
    EXPECT_EQ(requirements.at(u"entity").url, u"org.part.x");
    EXPECT_EQ(requirements.at(u"prefixed").url, u"yes");
    // Only q:version is present, and a prefixed attribute does not stand in for the plain one.
    EXPECT_EQ(requirements.at(u"prefixed").version, u"undefined");
}

} // namespace
