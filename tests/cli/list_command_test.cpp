/*
 * Runs the CLI's list command on kits written into temporary folders and checks exit status,
 * standard output and standard error. One table of cases feeds both the JSON test and the text
 * test, so each rule about what is listed holds for both forms. Further tests cover column layout,
 * control characters, languages, ways to name the kit, verbose output and folders that are
 * refused. Each test builds its own kit before it runs the command; the tests share only constant
 * data.
 */
#include "cli/cli_process.h"
#include "cli/test_kit.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ostream>

namespace vorlane::test {
namespace {

// One expected row of the list, compared with the JSON fields and with the parts of a text line.
struct Listed {
    std::string id;
    std::string name;
    // In bytes, while the manifests state kilobytes; 64 bits because one case goes beyond 2 GiB.
    std::int64_t size;
};

struct ListCase {
    const char* description;
    std::vector<FeatureRecipe> features;
    // Text of the properties file that answers names beginning with "%"; nullopt where no name in
    // the case needs it.
    std::optional<std::string> properties;
    // In output order: the tests compare by index, so a wrong order fails as well as a wrong row.
    std::vector<Listed> expected;

    // GoogleTest finds this by argument-dependent lookup and shows the description instead of the
    // bytes of the struct.
    friend void PrintTo(const ListCase& c, std::ostream* os) { *os << c.description; }
};

// The expected sizes come from the manifest's requirements, not from this archive, so one small
// entry serves every kit here.
const ArchiveEntries kSomeArchive{{"site.xml", "<site/>"}};

// Sizes go from kilobytes to bytes: a requirement of "2" is expected as 2048, and an
// installfeature without requirements as 0. In the case beyond 2 GiB, 2097152 * 1024 is already
// 2147483648, one more than a 32-bit int holds, hence the LL in the expected value. The order by
// code units puts "Zeta" before "alpha" before "zeta", since capital letters come before small
// ones.
std::vector<ListCase> ListCases()
{
    return {
        {"hidden installfeatures are left out: show absent, false, or not exactly true",
         {Feature("a.shown", "Shown").Requires("x.y.z", "2"), Feature("b.absent", "Absent").Show(std::nullopt),
          Feature("c.false", "False").Show("false"), Feature("d.upper", "Upper").Show("TRUE")},
         std::nullopt,
         {{"a.shown", "Shown", 2048}}},
        {"required installfeatures are left out only for exactly true",
         {Feature("a.required", "Required").Required("true"), Feature("b.upper", "Upper required").Required("TRUE"),
          Feature("c.empty", "Empty required").Required("")},
         std::nullopt,
         {{"b.upper", "Upper required", 0}, {"c.empty", "Empty required", 0}}},
        {"the two fixed ids are never offered",
         {Feature("Quillon.Admin.Install", "Admin"), Feature("Quillon.Designer.Install", "Designer"),
          Feature("Quillon.Other", "Other")},
         std::nullopt,
         {{"Quillon.Other", "Other", 0}}},
        {"a duplicate id keeps the first installfeature in document order",
         {Feature("dup", "First").Requires("a.b.c", "3"), Feature("dup", "Second").Requires("a.b.d", "7")},
         std::nullopt,
         {{"dup", "First", 3072}}},
        {"nameless: no name attribute is never listed, an empty name shows the id",
         {Feature("no.name", std::nullopt), Feature("empty.name", "")},
         std::nullopt,
         {{"empty.name", "empty.name", 0}}},
        {"percent names come from the kit's properties; an unknown key stays as written",
         {Feature("a", "%spell.name"), Feature("b", "%missing.key"), Feature("c", "50% off")},
         "# texts\nspell.name = Spell checker\n",
         {{"a", "Spell checker", 0}, {"b", "%missing.key", 0}, {"c", "50% off", 0}}},
        {"order is by id code units, not by name or document order",
         {Feature("zeta", "A first name"), Feature("Zeta", "B"), Feature("alpha", "C")},
         std::nullopt,
         {{"Zeta", "B", 0}, {"alpha", "C", 0}, {"zeta", "A first name", 0}}},
        {"sizes add up all requirements in kilobytes, also beyond 2 GiB",
         {Feature("big", "Big").Requires("a.b.c", "2097152").Requires("a.b.d", "1")},
         std::nullopt,
         {{"big", "Big", (2097152LL + 1) * 1024}}},
        {"non-ASCII names and ids survive as UTF-8",
         {Feature("caf\xC3\xA9", "Caf\xC3\xA9 \xE2\x82\xAC")},
         std::nullopt,
         {{"caf\xC3\xA9", "Caf\xC3\xA9 \xE2\x82\xAC", 0}}},
        {"a kit whose optional installfeatures are all required lists nothing",
         {Feature("only", "Only").Required("true")},
         std::nullopt,
         {}},
    };
}

// Holds no state; it lets the JSON and the text test take the same parameters.
class ListCommand : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListCommand, JsonListsWhatTheWindowOffers)
{
    const ListCase& c = GetParam();
    TempDir kit;
    WriteKit(kit.path(), ManifestXml(c.features), kSomeArchive, c.properties);

    const ProgramRun run = RunCli({"list", kit.folder(), "--json"});
    // Fatal, because output of a failed run need not parse below; the message shows what the run
    // wrote to standard error.
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const nlohmann::json listed = nlohmann::json::parse(run.out).at("installfeatures");
    ASSERT_TRUE(listed.is_array());
    // Must stop the test on a mismatch, since the loop indexes listed by the expected count.
    ASSERT_EQ(listed.size(), c.expected.size()) << run.out;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        SCOPED_TRACE(i);
        // Exactly the three fields checked below: an added field fails here until the test is
        // changed with it.
        EXPECT_EQ(listed[i].size(), 3u);
        EXPECT_EQ(listed[i].at("id"), c.expected[i].id);
        EXPECT_EQ(listed[i].at("name"), c.expected[i].name);
        EXPECT_EQ(listed[i].at("uncompressedSize").get<std::int64_t>(), c.expected[i].size);
    }
}

// Checks the order of the parts in a line, name, size, then id, without fixing the blanks between
// them; the exact columns are left to the layout test.
TEST_P(ListCommand, TextShowsNameSizeAndIdOnePerLine)
{
    const ListCase& c = GetParam();
    TempDir kit;
    WriteKit(kit.path(), ManifestXml(c.features), kSomeArchive, c.properties);

    const ProgramRun run = RunCli({"list", kit.folder()});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::string> got = LinesOf(run.out);
    ASSERT_EQ(got.size(), c.expected.size()) << run.out;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const Listed& e = c.expected[i];
        const std::string size = "(" + std::to_string(e.size) + " bytes uncompressed)";
        // rfind with position 0 tries only the start of the line, so this means "begins with the
        // name".
        EXPECT_EQ(got[i].rfind(e.name, 0), 0u) << got[i];
        // The search starts behind the name, so text inside the name cannot pass for the size.
        const auto sizeAt = got[i].find(size, e.name.size());
        ASSERT_NE(sizeAt, std::string::npos) << got[i];
        EXPECT_EQ(got[i].substr(got[i].size() - e.id.size()), e.id) << got[i];
        // Strictly less: at least one character must separate the closing parenthesis from the id.
        EXPECT_LT(sizeAt + size.size(), got[i].size() - e.id.size()) << got[i];
    }
    // An empty list is no failure: the exit status above was 0, and the notice goes to standard
    // error so that standard output stays empty.
    if (c.expected.empty()) {
        EXPECT_NE(run.err, ""); // says so instead of printing nothing at all
    }
}

INSTANTIATE_TEST_SUITE_P(Kits, ListCommand, ::testing::ValuesIn(ListCases()), DescribedCase());

TEST(ListCommandLayout, ColumnsLineUpWhateverTheNameLength)
{
    TempDir kit;
    // The second name, 18 columns wide, is the longest and pure ASCII, so its line serves as the
    // measure for the others.
    WriteKit(kit.path(),
             ManifestXml({Feature("a.short", "Short").Requires("p.q.r", "1"),
                          Feature("b.long", "A much longer name").Requires("p.q.s", "1000"),
                          Feature("c.euro", "\xE2\x82\xAC\xE2\x82\xAC"),
                          Feature("d.wide", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"),
                          Feature("e.combining", "Cafe\xCC\x81")}),
             kSomeArchive);
    const ProgramRun run = RunCli({"list", kit.folder()});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::string> got = LinesOf(run.out);
    // Fatal, as the lines are indexed directly from here on; they come in id order, a to e.
    ASSERT_EQ(got.size(), 5u);
    // The size column starts at the same column of the terminal in every line.
    const std::size_t column = got[1].find("(1024000 ");
    // find counts bytes, not terminal columns. A name with more bytes than columns therefore has
    // its size that much further on: two euro signs take 6 bytes in 2 columns, which gives the 4
    // below.
    EXPECT_EQ(got[0].find("(1024 "), column);
    EXPECT_EQ(got[2].find("(0 "), column + 4); // the euro sign: 3 bytes, 1 column
    EXPECT_EQ(got[3].find("(0 "), column + 3); // 3 wide characters: 9 bytes, 6 columns
    EXPECT_EQ(got[4].find("(0 "), column + 2); // with a combining accent: 6 bytes, 4 columns
}

TEST(ListCommandLayout, ControlCharactersInANameDoNotBreakTheLine)
{
    TempDir kit;
    // The doubled backslashes put the escapes themselves into the properties file, so the tab and
    // the line feed arise only when the CLI reads the file.
    WriteKit(kit.path(), ManifestXml({Feature("tab", "%tabbed")}), kSomeArchive,
             "tabbed=Left\\u0009Right\\u000aNext\n");
    const ProgramRun text = RunCli({"list", kit.folder()});
    ASSERT_EQ(text.exitStatus, 0) << text.err;
    EXPECT_EQ(text.out.find('\t'), std::string::npos);
    // The first line feed is also the last character, so the one installfeature takes exactly one
    // line.
    EXPECT_EQ(text.out.find('\n'), text.out.size() - 1) << text.out;

    const ProgramRun json = RunCli({"list", kit.folder(), "--json"});
    // JSON has its own escapes for control characters, so here the name must come back unchanged
    // after parsing.
    EXPECT_EQ(nlohmann::json::parse(json.out).at("installfeatures")[0].at("name"), "Left\tRight\nNext");
}

// --language: the names of deploy/install_CODE.properties, else of its first
// two letters, else of install_en.properties; a key no file answers stays.
TEST(ListCommandLanguage, NamesFollowTheLookupChain)
{
    TempDir kit;
    WriteKit(kit.path(), ManifestXml({Feature("a", "%a.name"), Feature("b", "%b.name")}), kSomeArchive,
             "a.name=Charts\nb.name=Help\n");
    WriteFile(kit.path() / "deploy" / "install_de.properties", "a.name=Diagramme\n");
    // There is deliberately a file for pt_BR but none for pt: "pt" and "pt_PT" must fall back to
    // the English names and not borrow from a sibling region.
    WriteFile(kit.path() / "deploy" / "install_pt_BR.properties", "a.name=Gr\\u00e1ficos\nb.name=Ajuda\n");
    // In the expected name for pt_BR the literal is split after \xA1, because the "f" that follows
    // is a hexadecimal digit and would be read as part of the escape. The German file lacks
    // b.name, and its row shows that the missing key is not looked up in the English file.
    const struct {
        std::vector<std::string> options;
        std::vector<std::string> names; // of a and b
    } cases[] = {
        {{}, {"Charts", "Help"}},
        {{"--language", "en"}, {"Charts", "Help"}},
        {{"--language", "de"}, {"Diagramme", "%b.name"}}, // the file found is the one read
        {{"--language=de_AT"}, {"Diagramme", "%b.name"}},
        {{"--language", "pt_BR"},
         {"Gr\xC3\xA1"
          "ficos",
          "Ajuda"}},
        {{"--language", "pt"}, {"Charts", "Help"}},
        {{"--language", "pt_PT"}, {"Charts", "Help"}},
        {{"--language", "fr"}, {"Charts", "Help"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"list", kit.folder(), "--json"};
        // Both spellings occur in the table, the code as an argument of its own and joined with
        // "=", and the first row gives no option at all.
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramRun run = RunCli(args);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        const nlohmann::json listed = nlohmann::json::parse(run.out);
        std::vector<std::string> names;
        for (const auto& feature : listed.at("installfeatures"))
            names.push_back(feature.at("name"));
        EXPECT_EQ(names, c.names) << ::testing::PrintToString(c.options);
    }
    // The code becomes part of a file name, so an empty one and ones with a slash or a dot are
    // refused as usage errors instead of falling back to English.
    for (const char* bad : {"", "../de", "de/x", "de.properties"}) {
        const ProgramRun run = RunCli({"list", kit.folder(), "--language", bad});
        EXPECT_EQ(run.exitStatus, 2) << bad;
        EXPECT_NE(run.err.find("--language takes a code"), std::string::npos) << run.err;
    }
}

TEST(ListCommandKitArgument, FolderWithOrWithoutSlashAnyFileInItAndItsDeployFolderAreTheSameKit)
{
    TempDir kit;
    WriteKit(kit.path(), ManifestXml({Feature("one", "One")}), kSomeArchive);
    WriteFile(kit.path() / "readme.txt", "hello");
    // The folder form is the reference; the other ways to name the kit must give the same output
    // byte for byte.
    const std::string expected = RunCli({"list", kit.folder(), "--json"}).out;
    // Without this, a command that lists nothing for every argument would pass the comparisons
    // below.
    ASSERT_NE(nlohmann::json::parse(expected).at("installfeatures").size(), 0u);

    // Covers the path without and with a trailing slash, files at the top and in deploy, and a
    // file that has no part in the kit: readme.txt stands for the folder it lies in.
    for (const std::string& argument :
         {kit.path().string(), (kit.path() / "updateSite.zip").string(), (kit.path() / "readme.txt").string(),
          (kit.path() / "deploy" / "install.xml").string(), (kit.path() / "deploy").string(),
          (kit.path() / "deploy").string() + "/"}) {
        const ProgramRun run = RunCli({"list", argument, "--json"});
        EXPECT_EQ(run.exitStatus, 0) << argument << run.err;
        EXPECT_EQ(run.out, expected) << argument;
    }
    // A relative path is taken from the current directory.
    const ProgramRun relative = RunCli({"list", kit.path().filename().string(), "--json"}, kit.path().parent_path());
    EXPECT_EQ(relative.exitStatus, 0) << relative.err;
    EXPECT_EQ(relative.out, expected);
}

TEST(ListCommandTrace, PropertiesLinesNeverReachStandardOutput)
{
    TempDir kit;
    WriteKit(kit.path(), ManifestXml({Feature("a", "%a.name")}), kSomeArchive,
             "# comment line of the kit\na.name=Resolved\n");
    // The run without --verbose comes first: its output is the reference for the verbose one, and
    // its standard error must be empty.
    const ProgramRun quiet = RunCli({"list", kit.folder(), "--json"});
    ASSERT_EQ(quiet.exitStatus, 0) << quiet.err;
    EXPECT_EQ(nlohmann::json::parse(quiet.out).at("installfeatures")[0].at("name"), "Resolved");
    EXPECT_EQ(quiet.out.find("comment line"), std::string::npos);
    EXPECT_EQ(quiet.err, "");

    const ProgramRun verbose = RunCli({"list", kit.folder(), "--json", "--verbose"});
    ASSERT_EQ(verbose.exitStatus, 0) << verbose.err;
    // --verbose may add only to standard error, so a program that parses standard output sees no
    // difference.
    EXPECT_EQ(verbose.out, quiet.out);
    // The echo carries the file's lines as written, comments included, and not just the pairs
    // found in it.
    EXPECT_NE(verbose.err.find("# comment line of the kit"), std::string::npos) << verbose.err;
    EXPECT_NE(verbose.err.find("a.name=Resolved"), std::string::npos) << verbose.err;
}

// A properties file without a single pair is read once for the whole list,
// not once for every name that asks for a text.
TEST(ListCommandTrace, PropertiesWithoutPairsAreEchoedOnce)
{
    TempDir kit;
    // Three names ask for a text and none is answered, so a reader that took "no pairs" for "not
    // read yet" would echo the file three times.
    WriteKit(kit.path(), ManifestXml({Feature("a", "%a.name"), Feature("b", "%b.name"), Feature("c", "%c.name")}),
             kSomeArchive, "# nothing but a comment\n");
    const ProgramRun verbose = RunCli({"list", kit.folder(), "--verbose"});
    ASSERT_EQ(verbose.exitStatus, 0) << verbose.err;
    const std::size_t first = verbose.err.find("# nothing but a comment");
    ASSERT_NE(first, std::string::npos) << verbose.err;
    // Searching again from one past the first hit finds a second echo if there is one.
    EXPECT_EQ(verbose.err.find("# nothing but a comment", first + 1), std::string::npos) << verbose.err;
}

// A kit folder with one or both of its files absent or unusable, and what the error line must say
// about it.
struct BrokenKitCase {
    const char* description;
    bool withManifest;
    // Written only when withManifest is true; the cases without a manifest leave it empty.
    std::string manifest;
    bool withArchive;
    // The part "KIT" stands for the kit's folder, which is known only once the test has made its
    // temporary directory.
    std::vector<std::string> messageParts; // in this order

    friend void PrintTo(const BrokenKitCase& c, std::ostream* os) { *os << c.description; }
};

class ListCommandBrokenKit : public ::testing::TestWithParam<BrokenKitCase> {};

TEST_P(ListCommandBrokenKit, ExplainsOnStandardErrorAndExitsWithTwo)
{
    const BrokenKitCase& c = GetParam();
    TempDir kit;
    // The two files are written one by one, not with WriteKit, so that either can be left out.
    if (c.withManifest)
        WriteFile(kit.path() / "deploy" / "install.xml", c.manifest);
    if (c.withArchive)
        WriteZip(kit.path() / "updateSite.zip", kSomeArchive);

    // The empty string stands for a run without the option and is not passed on, as the CLI would
    // see it as one more argument.
    for (const char* json : {"", "--json"}) {
        std::vector<std::string> args{"list", kit.folder()};
        if (*json)
            args.push_back(json);
        const ProgramRun run = RunCli(args);
        EXPECT_EQ(run.exitStatus, 2);
        // One line; with --json the same failure as an object on standard output.
        EXPECT_EQ(LinesOf(run.err).size(), 1u) << run.err;
        if (*json)
            EXPECT_EQ(nlohmann::json::parse(run.out).at("error").at("code"), "not-a-kit") << run.out;
        else
            EXPECT_EQ(run.out, "");
        // The search for each part starts where the previous one ended, which enforces their
        // order. With both files missing, "KIT" is expected twice, and the second must come after
        // the manifest's part of the message.
        std::size_t at = 0;
        for (const std::string& part : c.messageParts) {
            const std::string text = part == "KIT" ? kit.folder() : part;
            const auto found = run.err.find(text, at);
            // Fatal, because adding to npos below would wrap around and let the next search start
            // at a meaningless position.
            ASSERT_NE(found, std::string::npos) << "missing \"" << text << "\" in:\n" << run.err;
            at = found + text.size();
        }
    }
}

// The last case has both files, but the manifest's elements are never closed: a manifest that
// cannot be parsed is reported under the same "not-a-kit" code as a missing one.
INSTANTIATE_TEST_SUITE_P(
    Kits, ListCommandBrokenKit,
    ::testing::Values(
        BrokenKitCase{"manifest missing",
                      false,
                      "",
                      true,
                      {"vorlane-cli: not a kit: The install manifest does not exist: ", "KIT", "deploy/install.xml"}},
        BrokenKitCase{"archive missing",
                      true,
                      ManifestXml({}),
                      false,
                      {"vorlane-cli: not a kit: updateSite.zip does not exist: ", "KIT", "updateSite.zip"}},
        BrokenKitCase{"both missing",
                      false,
                      "",
                      false,
                      {"vorlane-cli: not a kit: The install manifest does not exist: ", "KIT", "deploy/install.xml; ",
                       "updateSite.zip does not exist: ", "KIT", "updateSite.zip"}},
        BrokenKitCase{"manifest not well-formed",
                      true,
                      "<install><installfeature id=\"a\" show=\"true\">",
                      true,
                      {"vorlane-cli: not a kit: ", "KIT", "deploy/install.xml"}}),
    DescribedCase());

TEST(ListCommandBrokenKit, ManifestOnlyLineWhenOnlyTheManifestIsMissing)
{
    TempDir kit;
    WriteZip(kit.path() / "updateSite.zip", kSomeArchive);
    const ProgramRun run = RunCli({"list", kit.folder()});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err.find("updateSite.zip file"), std::string::npos) << run.err;
}

// The limit of the rule that a file inside a kit stands for the kit: the path must exist, and the
// error must repeat the name that was not found.
TEST(ListCommandBrokenKit, PathThatNamesNothingIsRefused)
{
    TempDir parent;
    WriteKit(parent.path(), ManifestXml({Feature("a", "A")}), kSomeArchive);
    // The folder exists around the missing name, and is a kit: still refused.
    const ProgramRun run = RunCli({"list", (parent.path() / "no-such-folder").string()});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("no-such-folder"), std::string::npos) << run.err;
}

} // namespace
} // namespace vorlane::test
