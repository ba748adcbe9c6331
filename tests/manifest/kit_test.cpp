/*
 * Builds small kits in temporary folders and checks which kit folder a chosen path stands for,
 * when loading a manifest succeeds or fails, and how the features are listed. A test writes its
 * files first, then asks for the location or loads the kit. Whole texts are compared, so the
 * wording, order and line breaks of a message count as much as the outcome. One test depends on
 * folder permissions and does its looks as an ordinary user.
 */
#include "manifest/kit.h"

#include "support/kit_builder.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;
using KitLoad = vorlane::Result<std::unique_ptr<vorlane::Kit>>;
using vorlane::LoadManifest;
using vorlane::WideToNarrow;
using vorlane::test::TempDir;
using vorlane::test::WriteFile;

namespace {

const std::string kChooseAgain = "Please choose correct directory location.";

// Puts one line per row, id|name|size, in the order the kit returns them, so a single comparison
// covers selection, order, resolved names and sizes.
std::string Listing(vorlane::Kit& kit)
{
    std::string text;
    for (const vorlane::ListedFeature& row : kit.ListedFeatures())
        text += WideToNarrow(row.id) + "|" + WideToNarrow(row.displayName) + "|" +
                vorlane::UncompressedSizeText(row.uncompressedSize) + "\n";
    return text;
}

// A kit with an empty archive whose manifest holds these installfeature elements.
void WriteKit(const TempDir& dir, const std::string& features, const std::string& properties = "")
{
    vorlane::test::WriteKit(dir.path(),
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<install>\n" + features + "</install>\n", {},
                            properties.empty() ? std::nullopt : std::optional<std::string>(properties));
}

// What KitLocationOf gives: the folder, or "failure: " and why.
std::string LocationOrFailure(const std::string& chosen)
{
    const vorlane::Result<vorlane::NarrowString> location = vorlane::KitLocationOf(chosen);
    return location ? *location : "failure: " + location.message();
}

TEST(KitLocationOf, TakesTheFolderOfTheChosenFile)
{
    // None of these folders is expected to exist, so the text decides: the part up to the last
    // slash is kept. /kits/a gives /kits/, with a taken as a name, while /kits/a/ stays whole.
    // Without a slash there is nothing to cut and the text comes back unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"/kits/a/updateSite.zip", "/kits/a/"},
        {"/kits/a/readme.txt", "/kits/a/"},
        {"/kits/a/", "/kits/a/"},
        {"/kits/a", "/kits/"},
        {"no-separator", "no-separator"},
        {"", ""},
        {"/", "/"},
    };
    for (const auto& [chosen, location] : cases)
        EXPECT_EQ(LocationOrFailure(chosen), location) << chosen;
}

TEST(KitLocationOf, FolderStandsForItselfAndTheDeployFolderForItsKit)
{
    TempDir kit;
    WriteKit(kit, "");
    WriteFile(kit.path() / "deploy/install_en.properties", "a=b\n");
    // A folder named deploy with a manifest of its own is a kit by itself.
    TempDir other;
    // This archive and the manifest one level deeper give the deploy folder the layout of a kit.
    // The four bytes are the signature of a ZIP end record; no archive is opened here.
    WriteFile(other.path() / "deploy/updateSite.zip", "PK\5\6");
    WriteFile(other.path() / "deploy/deploy/install.xml", "<install/>");

    const std::string folder = kit.folder();
    // No file is called typed-in-name, yet the answer is still the kit above deploy. In the other
    // kit deploy/install.xml does not exist either; the manifest in deploy/deploy is what makes
    // deploy the location.
    const std::pair<std::string, std::string> cases[] = {
        {folder, folder},
        {kit.path().string(), folder},
        {folder + "deploy/install.xml", folder},
        {folder + "deploy/install_en.properties", folder},
        {folder + "deploy/typed-in-name", folder},
        {folder + "deploy", folder},
        {folder + "deploy/", folder},
        {other.folder() + "deploy/install.xml", other.folder() + "deploy/"},
        {other.folder() + "deploy", other.folder() + "deploy/"},
    };
    for (const auto& [chosen, location] : cases)
        EXPECT_EQ(LocationOrFailure(chosen), location) << chosen;
}

// Nothing there, or a file where a folder should be, is a name typed into
// the folder above; any other answer of the system (a folder that may not be
// searched, as a failing disk's EIO) is a failure that says why, never the
// folder above taken for the kit.
TEST(KitLocationOf, APathThatCannotBeLookedAtIsAFailureNotTheFolderAbove)
{
    TempDir temp;
    const std::string root = temp.folder();
    WriteKit(temp, "");
    WriteFile(temp.path() / "readme.txt", "read me");
    fs::create_directories(temp.path() / "locked" / "kit" / "deploy");
    fs::create_directories(temp.path() / "shut" / "kit" / "deploy");
    // Without search permission on locked, even looking at kit inside it fails. In shut the
    // refusal sits lower: deploy itself can be looked at through its parent, but nothing inside it
    // can.
    fs::permissions(temp.path() / "locked", fs::perms::none);
    fs::permissions(temp.path() / "shut" / "kit" / "deploy", fs::perms::none);

    const std::string denied = ": Permission denied";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {root + "readme.txt/inside", root + "readme.txt/"},
        {root + "missing/inside", root + "missing/"},
        {root + "locked/kit", "failure: cannot look at " + root + "locked/kit" + denied},
        {root + "locked/kit/deploy/install.xml",
         "failure: cannot look at " + root + "locked/kit/deploy/install.xml" + denied},
        // The folder is there; whether its deploy folder holds a manifest of its own cannot be told.
        {root + "shut/kit/deploy", "failure: cannot look at " + root + "shut/kit/deploy/deploy/install.xml" + denied},
    };
    // The answers are gathered in one text because RunUnprivileged hands back a WorkResult, a flag
    // and a message; the comparison is made out here, in the test itself.
    std::string expected;
    for (const auto& [chosen, location] : cases)
        expected += chosen + " -> " + location + "\n";
    // As root every folder may be searched: the looks are made as an ordinary user.
    const vorlane::test::WorkResult seen = vorlane::test::RunUnprivileged({temp.path()}, [&] {
        std::string text;
        for (const auto& [chosen, location] : cases)
            text += chosen + " -> " + LocationOrFailure(chosen) + "\n";
        return vorlane::test::WorkResult(true, text);
    });
    ASSERT_TRUE(seen.ok);
    EXPECT_EQ(seen.message, expected);
}

TEST(UncompressedSizeText, PrintsA64BitDecimal)
{
    EXPECT_EQ(vorlane::UncompressedSizeText(2048), "(2048 bytes uncompressed)");
    EXPECT_EQ(vorlane::UncompressedSizeText(0), "(0 bytes uncompressed)");
    // 3 * 2^30 is 3221225472, above the signed 32-bit limit of 2147483647, so a size squeezed
    // through an int would show here.
    EXPECT_EQ(vorlane::UncompressedSizeText(std::int64_t{3} << 30), "(3221225472 bytes uncompressed)");
    EXPECT_EQ(vorlane::UncompressedSizeText(-5120), "(-5120 bytes uncompressed)");
}

TEST(LoadManifest, MissingKitFilesGiveTheMessageAndNoKit)
{
    struct Case {
        bool manifest;
        bool archive;
        bool manifestLine;
        bool archiveLine;
    };
    // Each absent file adds its own paragraph; with both absent both appear, the manifest's first,
    // and the request to choose again comes once at the end.
    const Case cases[] = {
        {false, true, true, false},
        {true, false, false, true},
        {false, false, true, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        if (c.manifest)
            WriteFile(dir.path() / "deploy/install.xml", "<install/>");
        if (c.archive)
            WriteFile(dir.path() / "updateSite.zip", "PK");
        const std::string location = dir.folder();
        std::string expected;
        if (c.manifestLine)
            expected += "The install manifest does not exist:\n     " + location + "deploy/install.xml\n\n";
        if (c.archiveLine)
            expected += "updateSite.zip does not exist:\n     " + location + "updateSite.zip\n\n";
        expected += kChooseAgain;

        const KitLoad load = LoadManifest(location);
        EXPECT_FALSE(load.ok());
        EXPECT_EQ(load.message(), expected);
    }
}

TEST(LoadManifest, ManifestThatCannotBeReadIsReported)
{
    struct Case {
        const char* label;
        void (*make)(const fs::path& manifest);
    };
    const Case cases[] = {
        {"not well-formed", [](const fs::path& m) { WriteFile(m, "<install><installfeature id=\"a\">"); }},
        {"a folder", [](const fs::path& m) { fs::create_directories(m); }},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteFile(dir.path() / "updateSite.zip", "PK");
        c.make(dir.path() / "deploy/install.xml");
        const KitLoad load = LoadManifest(dir.folder());
        EXPECT_FALSE(load.ok()) << c.label;
        const std::string head =
            "The install manifest cannot be read:\n     " + dir.folder() + "deploy/install.xml\n     ";
        // rfind from position 0 can match at the very beginning only, so this is a starts-with
        // test. The cut below relies on it.
        ASSERT_EQ(load.message().rfind(head, 0), 0u) << c.label << ": " << load.message();
        const std::string reason = load.message().substr(head.size());
        // The 2 counts the two newlines before the closing sentence. Some reason must remain
        // besides them, and the check also keeps the unsigned subtractions below from wrapping.
        ASSERT_GT(reason.size(), 2 + kChooseAgain.size()) << c.label << ": no reason given";
        EXPECT_EQ(reason.substr(reason.size() - 2 - kChooseAgain.size()), "\n\n" + kChooseAgain) << c.label;
        // The first newline has to be the one that starts the closing part, so the reason itself
        // holds none.
        EXPECT_EQ(reason.find('\n'), reason.size() - 2 - kChooseAgain.size()) << c.label << ": reason on one line";
    }
}

TEST(LoadManifest, ListsShownOptionalFeaturesInIdOrderWithTheirTexts)
{
    // The listing leaves out the two ids ending in .Install, the feature with required="true", the
    // two whose show is not exactly true, and the one without a name. required="TRUE" does not
    // count as required, so Quillon.Loud stays.
    TempDir dir;
    WriteKit(dir,
             R"(<installfeature id="Quillon.Spell" name="%spell.name" show="true">
  <requirements><feature id="org.spell" size="1"/><feature id="org.dict" size="1"/></requirements>
</installfeature>
<installfeature id="Quillon.Admin.Install" name="Admin" show="true"/>
<installfeature id="Quillon.Designer.Install" name="Designer" show="true"/>
<installfeature id="Quillon.Core" name="Core" show="true" required="true"/>
<installfeature id="Quillon.Loud" name="Loud" show="true" required="TRUE"/>
<installfeature id="Quillon.Cased" name="Cased" show="True"/>
<installfeature id="Quillon.Hidden" name="Hidden" show="false"/>
<installfeature id="Quillon.Nameless" show="true"/>
<installfeature id="Quillon.Unknown" name="%no.such.key" show="true"/>
<installfeature id="Quillon.Charts" name="Charts" show="true"><requirements><feature id="org.charts" size="3145728"/></requirements></installfeature>
<installfeature id="Quillon.Charts" name="Charts again" show="true"/>
<installfeature id="Quillon.Admin" name="Admin tools" show="true"/>
)",
             "# texts\nspell.name=Spell checker\n");

    std::vector<std::string> traced;
    KitLoad load =
        LoadManifest(dir.folder(), [&](const vorlane::WideString& line) { traced.push_back(WideToNarrow(line)); });
    ASSERT_TRUE(load.ok()) << load.message();
    EXPECT_TRUE(load.message().empty());
    vorlane::Kit& kit = **load;
    EXPECT_EQ(kit.Location(), dir.folder());
    EXPECT_EQ(kit.ManifestPath(), dir.folder() + "deploy/install.xml");
    EXPECT_EQ(kit.ZipPath(), dir.folder() + "updateSite.zip");
    // Twelve elements give eleven features: Quillon.Charts occurs twice, and the listing below
    // shows the name of its first element.
    EXPECT_EQ(kit.AllFeatures().size(), 11u);

    // Requirement sizes are added up and multiplied by 1024: 1 + 1 gives 2048 bytes, 3145728 gives
    // 3221225472. Rows follow the id, not the manifest, where Quillon.Admin comes last. A name
    // whose key has no text is shown as written, percent sign included.
    EXPECT_EQ(Listing(kit), "Quillon.Admin|Admin tools|(0 bytes uncompressed)\n"
                            "Quillon.Charts|Charts|(3221225472 bytes uncompressed)\n"
                            "Quillon.Loud|Loud|(0 bytes uncompressed)\n"
                            "Quillon.Spell|Spell checker|(2048 bytes uncompressed)\n"
                            "Quillon.Unknown|%no.such.key|(0 bytes uncompressed)\n");
    EXPECT_EQ(traced, (std::vector<std::string>{"# texts", "spell.name=Spell checker"}));
}

TEST(LoadManifest, EachKitReadsItsOwnTexts)
{
    TempDir first;
    TempDir second;
    const std::string feature = R"(<installfeature id="a" name="%a.name" show="true"/>)";
    WriteKit(first, feature, "a.name=First kit\n");
    WriteKit(second, feature, "a.name=Second kit\n");

    KitLoad one = LoadManifest(first.folder());
    KitLoad two = LoadManifest(second.folder());
    ASSERT_TRUE(one.ok() && two.ok());
    EXPECT_EQ(Listing(**one), "a|First kit|(0 bytes uncompressed)\n");
    EXPECT_EQ(Listing(**two), "a|Second kit|(0 bytes uncompressed)\n");
}

TEST(LoadManifest, KitMovesWithItsDocument)
{
    TempDir dir;
    WriteKit(dir, R"(<installfeature id="a" name="A" show="true"/>)");
    KitLoad load = LoadManifest(dir.folder());
    ASSERT_TRUE(load.ok());
    vorlane::Kit moved = std::move(**load);
    // *load is the unique_ptr, so this destroys the Kit that was moved from. Anything the new Kit
    // still borrowed from it would be gone before the checks below.
    load->reset();
    EXPECT_TRUE(moved.Document());
    EXPECT_EQ(Listing(moved), "a|A|(0 bytes uncompressed)\n");
}

} // namespace
