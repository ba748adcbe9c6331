/*
 * Runs XML loading, attribute reading, XPath queries and saving against real files, and looks into
 * the resulting libxml2 tree where the results alone would not tell enough. Most tests write bytes
 * to the fixture's file, load them, then query, edit or save and compare. A failed load is often
 * turned into an empty XmlDocument by value_or, so the test has to assert the document before
 * using it. Edits touch only the tree in memory until SaveXmlDocument writes it out.
 */
#include "manifest/xml_document.h"

#include "support/reference_xml.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;
using vorlane::LoadXmlDocument;
using vorlane::ReadAttribute;
using vorlane::Result;
using vorlane::SaveXmlDocument;
using vorlane::SelectNodeList;
using vorlane::WideString;
using vorlane::XmlDocument;
using vorlane::test::ReadFile;
using vorlane::test::RemoveFirstMatch;
using vorlane::test::TempDir;
using vorlane::test::WriteFile;
using vorlane::test::XPathStringLiteral;

namespace {

std::string Text(const fs::path& path) { return path.string(); }

// GoogleTest builds a new fixture for each test, so tests share neither the folder nor the file in
// it.
class XmlDocumentTest : public ::testing::Test {
protected:
    // Each call overwrites the same file, so a test that loads several inputs in a loop finds only
    // the latest on disk.
    Result<XmlDocument> Load(const std::string& bytes)
    {
        WriteFile(file, bytes);
        return LoadXmlDocument(Text(file));
    }

    // Everything the document holds as text: its serialisation and the text content of its root.
    static std::string AllText(const XmlDocument& doc)
    {
        // Both forms are needed: the serialisation may show an entity only as a reference such as
        // &ext;, while the text content follows the reference to what the entity holds. The
        // document must have a root element, since its content is appended without a null check.
        xmlChar* dumped = nullptr;
        int size = 0;
        xmlDocDumpMemory(doc.Get(), &dumped, &size);
        std::string text(reinterpret_cast<const char*>(dumped), static_cast<std::size_t>(size));
        // libxml2 allocates both buffers and hands them to the caller, so they are released with
        // xmlFree once copied.
        xmlFree(dumped);
        xmlChar* content = xmlNodeGetContent(xmlDocGetRootElement(doc.Get()));
        text += reinterpret_cast<const char*>(content);
        xmlFree(content);
        return text;
    }

    // Must stay declared before file, whose initialiser uses it; members are initialised in order
    // of declaration.
    TempDir dir;
    fs::path file = dir.path() / "install.xml";
};

TEST_F(XmlDocumentTest, LoadFailsWithReasonForMissingBrokenAndNonFiles)
{
    struct Case {
        const char* label;
        const char* bytes; // nullptr: no file is written
        fs::path path;
    };
    fs::create_directories(dir.path() / "folder.xml");
    // Nobody writes to this pipe, so a plain blocking open for reading would hang. The case
    // therefore also checks that the load returns at all.
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.xml").c_str(), 0600), 0);
    // An empty string still writes a file, of zero bytes, whereas nullptr leaves the path as it
    // was prepared. The undeclared prefix breaks only the namespace rules, not the basic XML
    // syntax, and has to fail as well.
    const Case cases[] = {
        {"missing file", nullptr, dir.path() / "absent.xml"},
        {"unclosed element", "<install><installfeature id=\"a\"></install>", file},
        {"two roots", "<a/><b/>", file},
        {"empty file", "", file},
        {"undeclared prefix", "<p:install/>", file},
        {"a folder", nullptr, dir.path() / "folder.xml"},
        {"a named pipe", nullptr, dir.path() / "pipe.xml"},
    };
    for (const Case& c : cases) {
        if (c.bytes != nullptr)
            WriteFile(c.path, c.bytes);
        const Result<XmlDocument> doc = LoadXmlDocument(Text(c.path));
        EXPECT_FALSE(doc.ok()) << c.label;
        EXPECT_FALSE(doc.message().empty()) << c.label;
    }
}

TEST_F(XmlDocumentTest, LoadReportsTheParserReasonWithItsLine)
{
    const Result<XmlDocument> doc = Load("<install>\n<a>\n</install>\n");
    ASSERT_FALSE(doc.ok());
    EXPECT_NE(doc.message().find("line 3"), std::string::npos) << doc.message();
    EXPECT_NE(doc.message().find("mismatch"), std::string::npos) << doc.message();
}

TEST_F(XmlDocumentTest, ExternalDtdOnTheNetworkIsNeverFetched)
{
    // A listener that would see the fetch.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    // The port stays zero, so the system picks a free one at bind; getsockname then reads it back
    // for the URL.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x.dtd";

    const Result<XmlDocument> doc = Load("<?xml version=\"1.0\"?>\n<!DOCTYPE install SYSTEM \"" + url +
                                         "\">\n<install><installfeature id=\"a\"/></install>\n");
    // A document type that names a DTD elsewhere is no reason to fail: the load succeeds and
    // leaves the external subset unset.
    ASSERT_TRUE(doc.ok()) << doc.message();
    EXPECT_EQ(doc->Get()->extSubset, nullptr);
    // The kernel queues a connection in the backlog before anyone accepts it, so an attempt made
    // during the load would still be found here.
    EXPECT_LT(::accept(listener, nullptr, nullptr), 0) << "the DTD was requested";
    ::close(listener);
}

TEST_F(XmlDocumentTest, LocalExternalDeclarationsAreNeitherLoadedNorExpanded)
{
    const fs::path dtd = dir.path() / "ext.dtd";
    const fs::path secret = dir.path() / "secret.txt";
    // The DTD offers two traces: the text of an entity and a default value for the show attribute.
    // Either one in the tree would prove that it was read.
    WriteFile(dtd, "<!ENTITY leak \"LEAKED-FROM-DTD\">\n<!ATTLIST installfeature show CDATA \"true\">\n");
    WriteFile(secret, "LEAKED-FROM-FILE");
    const std::string dtdUrl = "file://" + dtd.string();
    const std::string secretUrl = "file://" + secret.string();

    struct Case {
        const char* label;
        std::string doctype;
        std::string body;
    };
    // Three ways to pull in a local file: as the external subset, through a parameter entity used
    // inside the internal subset, and through a general entity used in the content. In the first,
    // &leak; has no declaration the parser has seen, and the load must still succeed.
    const Case cases[] = {
        {"external subset", "<!DOCTYPE install SYSTEM \"" + dtdUrl + "\">",
         "<installfeature id=\"a\">&leak;</installfeature>"},
        {"parameter entity", "<!DOCTYPE install [<!ENTITY % ext SYSTEM \"" + dtdUrl + "\"> %ext;]>",
         "<installfeature id=\"a\"/>"},
        {"external entity", "<!DOCTYPE install [<!ENTITY ext SYSTEM \"" + secretUrl + "\">]>",
         "<installfeature id=\"a\">&ext;</installfeature>"},
    };
    for (const Case& c : cases) {
        const Result<XmlDocument> loaded =
            Load("<?xml version=\"1.0\"?>\n" + c.doctype + "\n<install>" + c.body + "</install>\n");
        ASSERT_TRUE(loaded.ok()) << c.label << ": " << loaded.message();
        const XmlDocument& doc = *loaded;
        // The search is for the upper-case marker, so the reference &leak;, which may remain in
        // the serialised document, does not count as a hit.
        EXPECT_EQ(AllText(doc).find("LEAKED"), std::string::npos) << c.label;
        const auto features = SelectNodeList(doc, nullptr, u"//installfeature");
        ASSERT_TRUE(features && features->size() == 1) << c.label;
        // A default from the external subset would show up as an attribute.
        EXPECT_FALSE(ReadAttribute(features->front(), u"show")) << c.label;
    }
}

TEST_F(XmlDocumentTest, ReadAttributeTellsAbsentFromEmpty)
{
    // The entity co is declared inside the document itself, so its text is expected in the
    // attribute value, unlike text from external declarations.
    const XmlDocument doc = Load("<!DOCTYPE install [<!ENTITY co \"Quillon Ltd\">]>\n"
                                 "<install xmlns:q=\"urn:q\"><f show=\"\" name=\"Caf\xC3\xA9 &amp; &lt;more&gt;\" "
                                 "by=\"&co;\" q:tag=\"n\" Id=\"upper\"/></install>")
                                .value_or(XmlDocument());
    ASSERT_TRUE(doc);
    const auto nodes = SelectNodeList(doc, nullptr, u"//f");
    ASSERT_TRUE(nodes && nodes->size() == 1);
    const xmlNode* f = nodes->front();

    struct Case {
        const char16_t* name;
        std::optional<WideString> expected;
    };
    // An attribute that is present but empty gives an empty string, an absent one nullopt. Names
    // are matched as written: q:tag is found only with its prefix, so plain tag is absent, and Id
    // does not answer to id.
    const Case cases[] = {
        {u"show", WideString()}, {u"default", std::nullopt}, {u"name", u"Caf\u00E9 & <more>"},
        {u"by", u"Quillon Ltd"}, {u"q:tag", u"n"},           {u"tag", std::nullopt},
        {u"id", std::nullopt},   {u"Id", u"upper"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadAttribute(f, c.name), c.expected) << vorlane::WideToNarrow(c.name);
}

TEST_F(XmlDocumentTest, ReadAttributesFillsEverySlotInOnePass)
{
    const XmlDocument doc = Load("<install xmlns:q=\"urn:q\"><f url=\"u\" q:id=\"p\" id=\"i\" action=\"\"/>"
                                 "<f version=\"v\"/></install>")
                                .value_or(XmlDocument());
    ASSERT_TRUE(doc);
    const auto nodes = SelectNodeList(doc, nullptr, u"//f");
    ASSERT_TRUE(nodes && nodes->size() == 2);
    // Slot i of values belongs to names[i], whatever the order of attributes in the element, so
    // values needs as many slots as there are names. The element has both id and q:id, which must
    // land in separate slots.
    const std::u16string_view names[] = {u"action", u"id", u"version", u"q:id", u"url"};
    std::optional<WideString> values[5];
    vorlane::ReadAttributes(nodes->front(), names, values);
    // The empty action and the missing version stay distinguishable here too: an empty string in
    // slot 0, nullopt in slot 2.
    EXPECT_EQ(values[0], WideString());
    EXPECT_EQ(values[1], WideString(u"i"));
    EXPECT_EQ(values[2], std::nullopt);
    EXPECT_EQ(values[3], WideString(u"p"));
    EXPECT_EQ(values[4], WideString(u"u"));
    // Values of an earlier element never leak into the next one.
    vorlane::ReadAttributes((*nodes)[1], names, values);
    // The second element has only a version, so these four slots, filled by the first call, have
    // to be cleared.
    for (int i : {0, 1, 3, 4})
        EXPECT_EQ(values[i], std::nullopt) << i;
    EXPECT_EQ(values[2], WideString(u"v"));
}

TEST_F(XmlDocumentTest, SelectNodeListRunsRelativeToTheContextAndRejectsBadQueries)
{
    const XmlDocument doc = Load("<install><installfeature id=\"a\"><requirements><feature id=\"r1\"/>"
                                 "<feature/><feature id=\"r2\"/></requirements></installfeature>"
                                 "<installfeature id=\"b\"><requirements><feature id=\"r3\"/></requirements>"
                                 "</installfeature></install>")
                                .value_or(XmlDocument());
    ASSERT_TRUE(doc);
    // Without a context node the relative query starts from the document, so the root install
    // element itself is found.
    const auto features = SelectNodeList(doc, nullptr, u".//install/installfeature");
    ASSERT_TRUE(features && features->size() == 2);
    // Run from the first installfeature, the query sees its three feature elements but not r3 in
    // the second one. The condition [@*] drops the one without attributes, leaving r1 and r2.
    const auto requirements = SelectNodeList(doc, features->front(), u"requirements/feature[@*]");
    ASSERT_TRUE(requirements);
    ASSERT_EQ(requirements->size(), 2u);
    EXPECT_EQ(ReadAttribute((*requirements)[1], u"id"), WideString(u"r2"));

    // A syntax error, a query that yields a number instead of nodes and an empty document give no
    // list at all. A valid query that matches nothing gives an empty list, so callers can tell the
    // two apart.
    EXPECT_FALSE(SelectNodeList(doc, nullptr, u"//installfeature["));
    EXPECT_FALSE(SelectNodeList(doc, nullptr, u"count(//feature)"));
    EXPECT_FALSE(SelectNodeList(XmlDocument(), nullptr, u"//feature"));
    const auto none = SelectNodeList(doc, nullptr, u"//nothing");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST_F(XmlDocumentTest, RemoveFirstMatchTakesOneNodeInDocumentOrderEachTime)
{
    const std::string original = "<install>"
                                 "<installfeature id=\"x\" name=\"first\"><requirements/></installfeature>"
                                 "<installfeature id=\"y\"/>"
                                 "<group><installfeature id=\"x\" name=\"second\"/></group>"
                                 "</install>";
    XmlDocument doc = Load(original).value_or(XmlDocument());
    ASSERT_TRUE(doc);
    const WideString query = u"//installfeature[@id = \"x\"]";

    // Queries the tree anew at each call, so it shows the state after the latest removal. The
    // element y has no name and appears as "-".
    auto names = [&] {
        std::string text;
        const auto nodes = SelectNodeList(doc, nullptr, u"//installfeature");
        for (const xmlNode* node : nodes.value())
            text += vorlane::WideToNarrow(ReadAttribute(node, u"name").value_or(u"-")) + " ";
        return text;
    };
    // The first x goes together with its requirements child, while the second x, deeper in the
    // tree, stays until the next call.
    EXPECT_TRUE(RemoveFirstMatch(doc, query));
    EXPECT_EQ(names(), "- second ");
    EXPECT_TRUE(SelectNodeList(doc, nullptr, u"//requirements")->empty());
    EXPECT_TRUE(RemoveFirstMatch(doc, query));
    EXPECT_EQ(names(), "- ");
    // With both x elements gone there is nothing left to match, and a malformed query fails as
    // well; neither call changes the tree.
    EXPECT_FALSE(RemoveFirstMatch(doc, query));
    EXPECT_FALSE(RemoveFirstMatch(doc, u"//installfeature["));
    EXPECT_EQ(names(), "- ");
    EXPECT_EQ(ReadFile(file), original) << "only a save changes the file";

    ASSERT_TRUE(SaveXmlDocument(doc, Text(file)));
    // The group emptied by the removal is written as a self-closed tag. No XML declaration appears
    // because the source had none, and the save ends the file with a line break.
    EXPECT_EQ(ReadFile(file), "<install><installfeature id=\"y\"/><group/></install>\n");
}

// libxml2 writes the tree it holds: a file in its serialised form comes back
// byte for byte; markup that the tree does not record (blanks inside tags,
// quote style, line breaks outside the root, character references, CR LF)
// comes back in that form with the same content.
TEST_F(XmlDocumentTest, SaveWithoutEditsKeepsTheDocument)
{
    struct Case {
        const char* label;
        std::string original;
        bool sameBytes;
    };
    // The second case also guards against writing out what the parser derives: &co; must stay a
    // reference, the declared default for kind must not turn up as an attribute, and the byte E9
    // must remain in ISO-8859-1 instead of becoming UTF-8.
    const Case cases[] = {
        {"prolog, comments, PIs, whitespace",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!-- kit manifest -->\n"
         "<!DOCTYPE install SYSTEM \"http://127.0.0.1:9/x.dtd\">\n"
         "<?kit-tool generated=\"yes\"?>\n"
         "<install>\n"
         "\t<installfeature id=\"a\" name=\"%a.name\" show=\"true\">  \n\n"
         "    <requirements><feature id=\"r\" size=\"12\"/></requirements>\n"
         "  </installfeature>\n"
         "  <!-- trailing   comment -->\n"
         "<x><![CDATA[ <raw> & ]]></x><y>caf\xC3\xA9 &amp; &lt;</y>\t</install>\n"
         "<?after root?>\n",
         true},
        {"other encoding, standalone, internal subset",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n"
         "<!DOCTYPE install [\n<!ENTITY co \"Quillon\">\n<!ATTLIST install kind CDATA \"kit\">\n]>\n"
         "<install name=\"caf\xE9\">&co;  </install>\n",
         true},
        {"no declaration", "<install><installfeature id=\"a\"/></install>\n", true},
        {"blanks inside tags", "<?xml version=\"1.0\"?>\n<install  id=\"a\" ><f /></install >\n", false},
        {"apostrophes", "<?xml version='1.0'?>\n<install id='a'/>\n", false},
        {"blank lines outside the root", "<?xml version=\"1.0\"?>\n<!-- c -->\n\n<install/>\n\n", false},
        {"character references", "<?xml version=\"1.0\"?>\n<install>&#65;</install>\n", false},
        {"CR LF", "<?xml version=\"1.0\"?>\r\n<install>\r\n</install>\r\n", false},
        {"empty element pair", "<?xml version=\"1.0\"?>\n<install></install>\n", false},
    };
    for (const Case& c : cases) {
        const XmlDocument doc = Load(c.original).value_or(XmlDocument());
        ASSERT_TRUE(doc) << c.label;
        // Saves over the very file that was loaded, so the original bytes are available afterwards
        // only from the case.
        ASSERT_TRUE(SaveXmlDocument(doc, Text(file))) << c.label;
        const std::string saved = ReadFile(file);
        if (c.sameBytes) {
            EXPECT_EQ(saved, c.original) << c.label;
        } else {
            // Asserting a difference keeps the table exact: a form that starts to survive
            // unchanged is noticed here instead of passing on the weaker content check.
            EXPECT_NE(saved, c.original) << c.label << ": now kept byte for byte, move it up";
            const XmlDocument reloaded = LoadXmlDocument(Text(file)).value_or(XmlDocument());
            ASSERT_TRUE(reloaded) << c.label;
            // Compares the reloaded tree with the one in memory, not with the source bytes, so it
            // allows for normalised markup but not for lost content.
            EXPECT_EQ(AllText(reloaded), AllText(doc)) << c.label;
        }
    }
}

TEST_F(XmlDocumentTest, SaveKeepsPermissionsAndLeavesNoTemporaryFile)
{
    ASSERT_TRUE(Load("<install/>"));
    // Under the common umask 022 a new file gets 0644, so 0640 exposes a save that replaces the
    // file without carrying its permissions over.
    fs::permissions(file, fs::perms(0640));
    const XmlDocument doc = LoadXmlDocument(Text(file)).value_or(XmlDocument());
    ASSERT_TRUE(SaveXmlDocument(doc, Text(file)));
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640));
    // The folder held only install.xml, so any second entry would be something the save left
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Paths are the file system's bytes: a folder name that is not UTF-8 is
// read and written as it is.
TEST_F(XmlDocumentTest, LoadsAndSavesUnderANameThatIsNotUtf8)
{
    // The byte E9 followed by a slash is not valid UTF-8, so converting the path to wide text and
    // back could not be relied on to find this folder again.
    const fs::path latin1 = dir.path() / "caf\xe9" / "install.xml";
    WriteFile(latin1, "<install><installfeature id=\"a\"/></install>");
    XmlDocument doc = LoadXmlDocument(Text(latin1)).value_or(XmlDocument());
    ASSERT_TRUE(doc);
    ASSERT_TRUE(RemoveFirstMatch(doc, u"//installfeature"));
    ASSERT_TRUE(SaveXmlDocument(doc, Text(latin1)));
    EXPECT_EQ(ReadFile(latin1), "<install/>\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(latin1.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(XmlDocumentTest, FailedSaveReportsAndLeavesTheTargetAlone)
{
    const XmlDocument doc = Load("<install><installfeature id=\"a\"/></install>").value_or(XmlDocument());
    ASSERT_TRUE(doc);

    const fs::path folderTarget = dir.path() / "target-is-folder";
    // The subfolder makes the target a folder that is not empty, which a rename cannot replace.
    fs::create_directories(folderTarget / "inside");
    const fs::path readOnly = dir.path() / "read-only";
    WriteFile(readOnly / "install.xml", "old");
    // The write permission is taken away only after the old file is in place, since an ordinary
    // user could not create it afterwards.
    fs::permissions(readOnly, fs::perms(0555));

    struct Case {
        const char* label;
        fs::path target;
        bool unprivileged; // root writes into read-only folders: the save runs as an ordinary user
    };
    const Case cases[] = {
        {"target is a folder", folderTarget, false},
        {"folder does not exist", dir.path() / "absent" / "install.xml", false},
        {"folder is read-only", readOnly / "install.xml", true},
    };
    for (const Case& c : cases) {
        const fs::path folder = c.target.parent_path();
        // The entries are counted before the save so that a leftover temporary file shows as one
        // too many. A folder that does not exist counts as zero, because iterating over it would
        // throw.
        const auto before =
            fs::exists(folder) ? std::distance(fs::directory_iterator(folder), fs::directory_iterator()) : 0;
        const auto save = [&] { return SaveXmlDocument(doc, Text(c.target)); };
        // Both branches end in a WorkResult, so the checks below are the same whether the save ran
        // directly or as an ordinary user.
        const vorlane::test::WorkResult saved =
            c.unprivileged ? vorlane::test::RunUnprivileged({folder}, save) : vorlane::test::WorkResult(save());
        EXPECT_FALSE(saved.ok) << c.label;
        EXPECT_FALSE(saved.message.empty()) << c.label;
        if (fs::exists(folder)) {
            EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), before) << c.label;
        }
    }
    EXPECT_TRUE(fs::is_directory(folderTarget / "inside"));
    EXPECT_EQ(ReadFile(readOnly / "install.xml"), "old");
    // An empty document has nothing to write, and the save must report failure even though the
    // target path itself is usable.
    EXPECT_FALSE(SaveXmlDocument(XmlDocument(), Text(file)));
}

TEST(XPathStringLiteral, QuotesAnyIdSoThatTheQuerySelectsExactlyIt)
{
    struct Case {
        WideString text;
        WideString literal;
    };
    // XPath 1.0 literals have no escape character. Text without a double quote goes into double
    // quotes, text with only double quotes into single ones, and text with both is split at each
    // double quote and joined by concat: it's "x" becomes "it's ", '"', "x" and '"'. Two double
    // quotes in a row stay two pieces.
    const Case cases[] = {
        {u"Quillon.Spell", u"\"Quillon.Spell\""},
        {u"", u"\"\""},
        {u"it's", u"\"it's\""},
        {u"say \"hi\"", u"'say \"hi\"'"},
        {u"it's \"x\"", u"concat(\"it's \", '\"', \"x\", '\"')"},
        {u"\"'", u"concat('\"', \"'\")"},
        {u"'\"\"'", u"concat(\"'\", '\"', '\"', \"'\")"},
    };
    std::string body = "<install>";
    for (const Case& c : cases) {
        EXPECT_EQ(XPathStringLiteral(c.text), c.literal);
        std::string id = vorlane::WideToNarrow(c.text);
        std::string escaped;
        // The attribute is delimited by double quotes, so those must be escaped. The ids in the
        // table contain no ampersand or less-than sign, which would need it too.
        for (char ch : id)
            escaped += ch == '"' ? std::string("&quot;") : std::string(1, ch);
        body += "<installfeature id=\"" + escaped + "\"/>";
    }
    // An element that no case asks for; a literal that broke out of its quotes and matched too
    // much would raise the count above one.
    body += "<installfeature id=\"decoy\"/></install>";

    TempDir dir;
    WriteFile(dir.path() / "install.xml", body);
    const XmlDocument doc = LoadXmlDocument(Text(dir.path() / "install.xml")).value_or(XmlDocument());
    ASSERT_TRUE(doc);
    for (const Case& c : cases) {
        // The empty text is also a real query here: it must select the element whose id is present
        // but empty, and no other.
        const auto nodes = SelectNodeList(doc, nullptr, u"//installfeature[@id = " + XPathStringLiteral(c.text) + u"]");
        ASSERT_TRUE(nodes) << vorlane::WideToNarrow(c.text);
        ASSERT_EQ(nodes->size(), 1u) << vorlane::WideToNarrow(c.text);
        EXPECT_EQ(ReadAttribute(nodes->front(), u"id"), c.text);
    }
}

} // namespace
