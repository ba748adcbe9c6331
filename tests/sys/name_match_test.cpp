#include "sys/directory_ops.h"
#include "sys/name_match.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace vorlane
