// diff OLD NEW over pairs of releases: what was added, dropped, renamed and
// resized, and how a selection fits the new release.
#include "cli/cli_process.h"
#include "cli/json_vocabulary.h"
#include "cli/test_kit.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

// The first release: names partly from the properties file.
std::vector<FeatureRecipe> Release1()
{
    // Cases below pick these by position: [0] Q.Charts, [1] Q.Help, [2] Q.Hidden, [3] Q.Tools, so
    // the order must stay. Q.Charts takes its name from the properties key charts.name. Q.Hidden
    // has show set to false, and a change to it is expected to count as no difference.
    return {Feature("Q.Charts", "%charts.name").Requires("org.q.charts.feature", "10"),
            Feature("Q.Help", "Help").Requires("org.q.help.feature", "20"),
            Feature("Q.Hidden", "Hidden").Show("false").Requires("org.q.hidden.feature"),
            Feature("Q.Tools", "Tools").Requires("org.q.tools.feature", "5")};
}

// The old kit's properties. The rename case keeps the manifest and swaps this text alone, so it
// passes just when diff compares resolved names and not the raw %charts.name.
const std::string kProperties = "charts.name=Charts\n";

// The new side of a comparison and what diff should report; the old side is Release1 with
// kProperties in each case. The cases below fill the fields by position, so their order must stay.
struct ReleasePair {
    const char* description;
    // GoogleTest finds this friend by argument-dependent lookup and prints the description of a
    // failing case instead of the bytes of the struct.
    friend void PrintTo(const ReleasePair& c, std::ostream* os) { *os << c.description; }
    std::vector<FeatureRecipe> next; // the new release's installfeatures
    std::string properties;          // the new release's properties file
    // 0 when the lists below are empty, 1 when one of them holds an id; the expected "differences"
    // flag is derived from it too.
    int exitStatus;
    std::vector<std::string> added, dropped, renamed, resized; // ids
};

std::vector<std::string> Ids(const nlohmann::json& list)
{
    std::vector<std::string> ids;
    // at throws on an item without an id, so a malformed report fails the test instead of giving a
    // shorter list. The order of the report is kept and compared.
    for (const auto& item : list)
        ids.push_back(item.at("id"));
    return ids;
}

class ReleaseDiff : public ::testing::TestWithParam<ReleasePair> {};

TEST_P(ReleaseDiff, NamesEveryChangeOfTheOfferedInstallfeatures)
{
    const ReleasePair& c = GetParam();
    TempDir temp;
    // Both kits get the same archive, which leaves the manifest and the properties as the sources
    // of a difference.
    const ArchiveEntries site = {{"plugins/org.q.charts_1.jar", "c"}};
    WriteKit(temp.path() / "old", ManifestXml(Release1()), site, kProperties);
    WriteKit(temp.path() / "new", ManifestXml(c.next), site, c.properties);
    // Taken over both kits, to show at the end that neither diff run changed a file in them or
    // added one beside them.
    const auto before = FolderSnapshot(temp.path());

    const ProgramRun json = RunCli({"diff", (temp.path() / "old").string(), (temp.path() / "new").string(), "--json"});
    ASSERT_EQ(json.exitStatus, c.exitStatus) << json.err;
    // ordered_json keeps the members in the order they were printed; the plain json type would
    // sort them by key.
    const nlohmann::ordered_json object = nlohmann::ordered_json::parse(json.out);
    EXPECT_EQ(ShapeDifference(object, DocumentedExample("diff")), "") << json.out;
    EXPECT_EQ(Ids(object.at("added")), c.added);
    EXPECT_EQ(Ids(object.at("dropped")), c.dropped);
    EXPECT_EQ(Ids(object.at("renamed")), c.renamed);
    EXPECT_EQ(Ids(object.at("resized")), c.resized);
    EXPECT_EQ(object.at("differences"), c.exitStatus == 1);

    const ProgramRun text = RunCli({"diff", (temp.path() / "old").string(), (temp.path() / "new").string()});
    EXPECT_EQ(text.exitStatus, c.exitStatus);
    // The text form is checked loosely: an id has to appear in parentheses somewhere, under
    // whatever heading. For a pair without differences the lists are empty and the exit status is
    // what counts.
    for (const std::vector<std::string>* ids : {&c.added, &c.dropped, &c.renamed, &c.resized})
        for (const std::string& id : *ids)
            EXPECT_NE(text.out.find("(" + id + ")"), std::string::npos) << id << " in\n" << text.out;
    EXPECT_EQ(FolderSnapshot(temp.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Releases, ReleaseDiff,
    ::testing::Values(ReleasePair{"the same release", Release1(), kProperties, 0, {}, {}, {}, {}},
                      ReleasePair{"an installfeature added",
                                  [] {
                                      // Called on the spot, since push_back needs a named vector
                                      // and the case is built inside one expression.
                                      auto next = Release1();
                                      next.push_back(Feature("Q.Maps", "Maps").Requires("org.q.maps.feature"));
                                      return next;
                                  }(),
                                  kProperties,
                                  1,
                                  {"Q.Maps"},
                                  {},
                                  {},
                                  {}},
                      ReleasePair{"an installfeature dropped",
                                  {Release1()[0], Release1()[1], Release1()[2]},
                                  kProperties,
                                  1,
                                  {},
                                  {"Q.Tools"},
                                  {},
                                  {}},
                      ReleasePair{"a name changed in the properties file",
                                  Release1(),
                                  "charts.name=Charts and Graphs\n",
                                  1,
                                  {},
                                  {},
                                  {"Q.Charts"},
                                  {}},
                      ReleasePair{"a requirement grew",
                                  {Release1()[0], Feature("Q.Help", "Help").Requires("org.q.help.feature", "90"),
                                   Release1()[2], Release1()[3]},
                                  kProperties,
                                  1,
                                  {},
                                  {},
                                  {},
                                  {"Q.Help"}},
                      ReleasePair{"renamed and resized at once",
                                  {Release1()[0], Feature("Q.Help", "User Guide").Requires("org.q.help.feature", "1"),
                                   Release1()[2], Release1()[3]},
                                  kProperties,
                                  1,
                                  {},
                                  {},
                                  {"Q.Help"},
                                  {"Q.Help"}},
                      ReleasePair{
                          "a hidden installfeature changes nothing offered",
                          {Release1()[0], Release1()[1], Feature("Q.Hidden", "Other").Show("false"), Release1()[3]},
                          kProperties,
                          0,
                          {},
                          {},
                          {},
                          {}},
                      ReleasePair{"an installfeature that became required is dropped",
                                  {Release1()[0], Release1()[1], Release1()[2], Release1()[3].Required("true")},
                                  kProperties,
                                  1,
                                  {},
                                  {"Q.Tools"},
                                  {},
                                  {}}),
    DescribedCase());

TEST(DiffSelection, SaysWhatTheNewReleaseNoLongerOffersAndWhichNewIdsTheSelectionNames)
{
    TempDir temp;
    const ArchiveEntries site = {{"plugins/org.q.charts_1.jar", "c"}};
    WriteKit(temp.path() / "old", ManifestXml(Release1()), site, kProperties);
    auto next = Release1();
    // Position 1 of Release1 is Q.Help.
    next.erase(next.begin() + 1); // Q.Help goes
    // Added as Q.Tools2 and then Q.Maps, while newMatches is expected the other way round: the
    // report does not follow the manifest's order here.
    next.push_back(Feature("Q.Tools2", "Tools 2").Requires("org.q.tools2.feature"));
    next.push_back(Feature("Q.Maps", "Maps").Requires("org.q.maps.feature"));
    WriteKit(temp.path() / "new", ManifestXml(next), site, kProperties);
    // Q.Maps is selected although the old release lacks it, so it has to count as a new match. The
    // text after # must not become part of the id.
    WriteFile(temp.path() / "selection.txt", "Q.Help\nQ.Charts\nQ.Maps  # named before it came\n");

    const ProgramRun run =
        RunCli({"diff", (temp.path() / "old").string(), (temp.path() / "new").string(), "--ids-from",
                (temp.path() / "selection.txt").string(), "--match", "Q.Tools*", "--match", "Gone.*", "--json"});
    ASSERT_EQ(run.exitStatus, 1) << run.err;
    const nlohmann::json selection = nlohmann::json::parse(run.out).at("selection");
    // Q.Tools* is absent because the new release still has matches for it. Q.Help is gone from the
    // new release, and Gone.* matches nothing in either.
    EXPECT_EQ(selection.at("notOffered").get<std::vector<std::string>>(),
              (std::vector<std::string>{"Q.Help", "Gone.*"}));
    // Q.Tools fits Q.Tools* as well but was offered before, and Q.Charts is in both releases, so
    // neither is new.
    EXPECT_EQ(Ids(selection.at("newMatches")), (std::vector<std::string>{"Q.Maps", "Q.Tools2"}));

    // A folder that does not exist and a missing operand both give 2, which a caller can tell from
    // 1, the status for differences found.
    const ProgramRun missing = RunCli({"diff", (temp.path() / "old").string(), (temp.path() / "nothing").string()});
    EXPECT_EQ(missing.exitStatus, 2) << missing.err;
    const ProgramRun one = RunCli({"diff", (temp.path() / "old").string()});
    EXPECT_EQ(one.exitStatus, 2) << one.err;
}

} // namespace
} // namespace vorlane::test
