#include "l10n/kit_languages.h"
#include "l10n/text_lookup.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vorlane {
namespace {

namespace fs = std::filesystem;

// A kit whose deploy folder holds install_en, install_de and install_pt_BR,
// and none of pt, pt_PT or fr.
class KitLanguagesTest : public ::testing::Test {
protected:
    KitLanguagesTest()
    {
        WriteTexts("en", "name=English\n");
        WriteTexts("de", "name=Deutsch\n");
        WriteTexts("pt_BR", "name=Portugu\\u00eas do Brasil\n");
    }
    void WriteTexts(const std::string& code, const std::string& bytes) const
    {
        test::WriteFile(Deploy() / ("install_" + code + ".properties"), bytes);
    }
    fs::path Deploy() const { return m_kit.path() / "deploy"; }
    std::string KitFolder() const { return m_kit.folder(); }

private:
    test::TempDir m_kit;
};

// The chain: the code, its first two letters, then en.
TEST_F(KitLanguagesTest, NamesFollowTheLookupChain)
{
    const struct {
        const char* language;
        std::u16string name;
    } cases[] = {
        {"en", u"English"},
        {"de", u"Deutsch"},
        {"de_AT", u"Deutsch"},
        {"de-CH", u"Deutsch"},
        {"pt_BR", u"Português do Brasil"},
        {"pt", u"English"},
        {"pt_PT", u"English"},
        {"fr", u"English"},
        {"DE", u"English"},    // file names are matched exactly
        {"../de", u"English"}, // not a code: never a path out of the folder
        {"", u"English"},
    };
    for (const auto& c : cases) {
        TextLookup texts(KitFolder(), {}, c.language);
        EXPECT_EQ(texts.LookupText(u"name"), c.name) << c.language;
    }
}

TEST_F(KitLanguagesTest, WithoutTheDefaultLanguagesFileOtherCodesHaveNoTexts)
{
    fs::remove(Deploy() / "install_en.properties");
    EXPECT_EQ(TextLookup(KitFolder(), {}, "de").LookupText(u"name"), u"Deutsch");
    EXPECT_EQ(TextLookup(KitFolder(), {}, "fr").LookupText(u"name"), u"");
    EXPECT_EQ(TextLookup(KitFolder()).LookupText(u"name"), u"");
}

TEST_F(KitLanguagesTest, CandidatesEachOnceInOrder)
{
    const std::string deploy = KitFolder() + "deploy/install_";
    EXPECT_EQ(
        LanguageCandidates(KitFolder(), "pt_BR"),
        (std::vector<NarrowString>{deploy + "pt_BR.properties", deploy + "pt.properties", deploy + "en.properties"}));
    EXPECT_EQ(LanguageCandidates(KitFolder(), "en"), std::vector<NarrowString>{deploy + "en.properties"});
    EXPECT_EQ(LanguageCandidates(KitFolder(), "enx"),
              (std::vector<NarrowString>{deploy + "enx.properties", deploy + "en.properties"}));
}

// The window's menu lists the regular files that name a code; folders,
// links and names that are no code are left out.
TEST_F(KitLanguagesTest, ListsTheKitsLanguages)
{
    fs::create_directories(Deploy() / "install_fr.properties");
    fs::create_symlink(Deploy() / "install_de.properties", Deploy() / "install_it.properties");
    for (const char* name : {"install_.properties", "install_a b.properties", "install_nl.properties.bak",
                             "Install_es.properties", "install_sv.txt"})
        test::WriteFile(Deploy() / name, "name=x\n");
    EXPECT_EQ(KitLanguages(KitFolder()), (std::vector<NarrowString>{"de", "en", "pt_BR"}));
    EXPECT_EQ(KitLanguages(KitFolder() + "missing/"), std::vector<NarrowString>{});
}

TEST(LanguageCode, LettersDigitsUnderscoresAndDashesOnly)
{
    for (const char* good : {"en", "pt_BR", "zh-Hant", "de1"})
        EXPECT_TRUE(IsLanguageCode(good)) << good;
    for (const char* bad : {"", "..", "../en", "a/b", "en.properties", "a b", "ü"})
        EXPECT_FALSE(IsLanguageCode(bad)) << bad;
}

} // namespace
} // namespace vorlane
