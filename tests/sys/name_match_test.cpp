#include "sys/directory_ops.h"
#include "sys/name_match.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace vorlane {
namespace {

TEST(MatchesPatternTest, WildcardRules)
{
    const struct {
        std::u16string name;
        std::u16string pattern;
        bool matches;
    } cases[] = {
        {u"plugin.jar", u"*.*", true},
        {u"LICENSE", u"*.*", true}, // no dot in the name
        {u".project", u"*.*", true},
        {u"com.acme.tools_1.0.0.jar", u"com.acme.tools*.*", true},
        {u"com.acme.tools", u"com.acme.tools*.*", true}, // the prefix alone
        {u"com.acme.toolsX", u"com.acme.tools*.*", true},
        {u"COM.Acme.TOOLS_2.jar", u"com.acme.tools*.*", true},
        {u"com.acme.tools_1.jar", u"COM.ACME.TOOLS*.*", true},
        {u"com.acme.tool", u"com.acme.tools*.*", false},
        {u"com.acme.other.jar", u"com.acme.tools*.*", false},
        {u"xcom.acme.tools.jar", u"com.acme.tools*.*", false},
        // Only A-Z fold; other letters are compared as they are.
        {u"\u00e9cole.jar", u"\u00e9cole*.*", true},
        {u"\u00c9COLE.jar", u"\u00e9cole*.*", false},
        // Wildcard characters inside the prefix are plain characters.
        {u"a?b.txt", u"a?b*.*", true},
        {u"axb.txt", u"a?b*.*", false},
        {u"a*b", u"a**.*", true},
        {u"ab", u"a**.*", false},
        // Without the closing "*.*" the pattern names one entry.
        {u"ReadMe", u"readme", true},
        {u"readme.txt", u"readme", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches)
            << WideToNarrow(c.name) << " against " << WideToNarrow(c.pattern);
    }
}

TEST(PrefixMatcherTest, OverlappingAndNeighbouringPrefixes)
{
    const PrefixMatcher matcher({u"com.acme.tools", u"com.acme", u"org.x_", u"COM.Z", u"m"});
    const struct {
        const char* name;
        bool matches;
    } cases[] = {
        {"com.acme", true},       {"com.acme.tools_1.jar", true}, {"com.acmf", false},
        {"com.acm", false},       {"com.b.jar", false},           {"com.z.jar", true},
        {"COM.ZZ", true},         {"org.x_1", true},              {"org.x", false},
        {"m", true},              {"MANIFEST.MF", true},          {"lib", false},
        {"a", false},             {"zzz", false},                 {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matcher.Matches(c.name), c.matches) << c.name;
}

TEST(PrefixMatcherTest, EmptyPrefixSelectsAllAndNoPrefixSelectsNothing)
{
    EXPECT_TRUE(PrefixMatcher({u"", u"x"}).Matches("anything"));
    EXPECT_FALSE(PrefixMatcher({}).Matches("anything"));
    EXPECT_TRUE(PrefixMatcher({}).empty());
}

// The logarithmic search must answer exactly as testing every pattern does.
TEST(PrefixMatcherTest, AgreesWithTestingEveryPattern)
{
    const std::vector<std::string> pieces = {"a", "b", "A", "B", ".", "_", "\xc3\xa9", "z"};
    std::mt19937 random(7);
    const auto randomText = [&](std::size_t maxLength) {
        std::string text;
        const std::size_t length = random() % (maxLength + 1);
        for (std::size_t i = 0; i < length; ++i)
            text += pieces[random() % pieces.size()];
        return text;
    };
    for (int round = 0; round < 200; ++round) {
        std::vector<WideString> prefixes;
        const std::size_t count = 1 + random() % 12;
        for (std::size_t i = 0; i < count; ++i)
            prefixes.push_back(NarrowToWide(randomText(4)));
        const PrefixMatcher matcher(prefixes);
        for (int n = 0; n < 50; ++n) {
            const std::string name = randomText(6);
            const bool expected = std::any_of(prefixes.begin(), prefixes.end(), [&](const WideString& p) {
                return NameMatchesPattern(name, WideToNarrow(p) + "*.*");
            });
            ASSERT_EQ(matcher.Matches(name), expected) << "name " << name << " round " << round;
        }
    }
}

TEST(IsSelectedForDeletionTest, ArchiveEntryNames)
{
    const std::vector<WideString> prefixes = {u"com.acme.tools", u"org.x"};
    const struct {
        std::u16string entry;
        bool selected;
    } cases[] = {
        {u"plugins/com.acme.tools_1.0.0.jar", true},
        {u"plugins/COM.ACME.TOOLS_1.0.0.jar", true},
        {u"com.acme.tools.jar", true},
        {u"plugins/com.acme.tools_1.0.0/lib/deep/x.so", true},  // below a selected folder
        {u"plugins/com.acme.tools_1.0.0/", false},              // folders stay
        {u"plugins/", false},
        {u"plugins/com.acme.other.jar", false},
        {u"plugins/com.acme.tools_1.0.0/.svn/entries", false},  // dot folder below a selected one
        {u".svn/com.acme.tools.jar", false},                    // dot folder on the way
        {u"plugins/.com.acme.tools/x", false},
        {u"plugins/com.acme.tools_1.0.0/.hidden", true},        // dot files are ordinary
        {u"plugins/x/org.x_2/y/z", true},
        {u"features/LICENSE", false},
        {u"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSelectedForDeletion(c.entry, prefixes), c.selected) << WideToNarrow(c.entry);
}

} // namespace
} // namespace vorlane
