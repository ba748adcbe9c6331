#include "manifest/manifest_edit.h"
#include "manifest/manifest_texts.h"
#include "manifest/xml_document.h"
#include "support/reference_xml.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <string>
#include <vector>

namespace vorlane {
namespace {

using Ids = std::vector<WideString>;
using test::RemoveFirstMatch;
using test::XPathStringLiteral;

// Ids that a query needs quoting for, an id given twice, an element outside
// any install element, one below a nested install, a character reference
// and a namespaced attribute that is not the id.
constexpr std::string_view kManifest = R"(<?xml version="1.0" encoding="UTF-8"?>
<kit xmlns:q="urn:q"><install>
<installfeature id="a" name="a1"/>
<installfeature id="it's" name="quote1"/>
<installfeature id='say "x"' name="quote2"/>
<installfeature id="both'&quot;" name="quote3"/>
<installfeature id="a" name="a2"><requirements><feature id="r"/></requirements></installfeature>
<installfeature id="&#xE9;t&#xE9;" name="accent"/>
<installfeature q:id="a" name="namespaced"/>
<group><install><installfeature id="a" name="a3"/></install></group>
</install>
<installfeature id="a" name="outside"/>
</kit>
)";

XmlDocument Parse() { return ParseXmlDocument(kManifest, "install.xml").value_or(XmlDocument()); }

std::string Serialised(const XmlDocument& doc)
{
    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc.Get(), &bytes, &size);
    std::string text(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    xmlFree(bytes);
    return text;
}

// What one query per id gives: the first element that
// .//install/installfeature[@id = id] selects, removed id by id.
std::string RemovedOneQueryEach(const Ids& ids)
{
    XmlDocument doc = Parse();
    for (const WideString& id : ids)
        if (!RemoveFirstMatch(doc, u".//install/installfeature[@id = " + XPathStringLiteral(id) + u"]"))
            return "no " + WideToNarrow(id);
    return Serialised(doc);
}

TEST(RemoveInstallFeatures, RemovesWhatOneQueryPerIdWouldInOnePass)
{
    const Ids cases[] = {
        {},
        {u"a"},
        {u"a", u"a"},
        {u"a", u"a", u"a"},
        {u"it's", u"say \"x\"", u"both'\""},
        {u"\u00E9t\u00E9", u"a"},
        {u"quote3", u"a"}, // a name is no id
    };
    for (const Ids& ids : cases) {
        XmlDocument doc = Parse();
        ASSERT_TRUE(doc);
        const std::string expected = RemovedOneQueryEach(ids);
        const Status removed = RemoveInstallFeatures(doc, ids);
        if (expected.starts_with("no ")) {
            EXPECT_FALSE(removed.ok()) << expected;
            continue;
        }
        ASSERT_TRUE(removed.ok()) << removed.message();
        EXPECT_EQ(Serialised(doc), expected) << ids.size() << " ids";
    }
}

TEST(RemoveInstallFeatures, AnIdWithoutAnElementLeftChangesNothingAndIsNamed)
{
    const Ids cases[] = {
        {u"a", u"a", u"a", u"a"}, // three below install elements, the fourth outside
        {u"a", u"gone"},
        {u"A"},
        {u""},
    };
    for (const Ids& ids : cases) {
        XmlDocument doc = Parse();
        const std::string before = Serialised(doc);
        const Status removed = RemoveInstallFeatures(doc, ids);
        ASSERT_FALSE(removed.ok());
        const WideString& missing = ids.back();
        EXPECT_EQ(removed.message(), std::string(kNoFeatureToRemove) + WideToNarrow(missing) + std::string(kToRemove));
        EXPECT_EQ(Serialised(doc), before);
    }
    XmlDocument none;
    EXPECT_FALSE(RemoveInstallFeatures(none, {u"a"}).ok());
    EXPECT_TRUE(RemoveInstallFeatures(none, {}).ok());
}

} // namespace
} // namespace vorlane
