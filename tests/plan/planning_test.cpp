/*
 * Checks the search for deletion prefixes, the requirement split that feeds it and two substring
 * structures against slow code that is easy to verify by reading. ContainedInAny tries every
 * position and is itself checked against a table; ReferencePrefixes builds the whole search on top
 * of it. The table tests pin single rules with expected lists, and the random tests then compare
 * quick and slow answers on many small inputs. A change to the rule therefore has to be made in
 * the reference and in the table as well as in the tested code.
 */
#include "plan/occurrence_trie.h"
#include "plan/planning.h"
#include "plan/substring_index.h"

#include <gtest/gtest.h>

#include <random>

namespace vorlane {
namespace {

using Ids = std::vector<WideString>;

// True when text occurs as a contiguous substring of at least one entry, as
// plainly stated: every start position of every entry is tried. An empty text
// is contained in every entry.
bool ContainedInAny(std::u16string_view text, const Ids& list)
{
    // An empty list gives false even for an empty text, because the loop body never runs; an empty
    // text still needs one entry to be found in.
    for (const WideString& entry : list) {
        if (text.empty())
            return true;
        if (entry.size() < text.size())
            continue;
        for (std::size_t start = 0; start + text.size() <= entry.size(); ++start)
            if (std::u16string_view(entry).substr(start, text.size()) == text)
                return true;
    }
    return false;
}

// The prefix search as plainly stated: every containment test scans every entry.
Ids ReferencePrefixes(const Ids& chosen, const Ids& remaining, Ids prefixes)
{
    // For "org.sample.editor.feature" the first dot, at 3, only starts the search. The next ones,
    // at 10 and 17, end the candidates "org.sample" and "org.sample.editor". No dot follows, so
    // the whole id is never tried.
    for (const WideString& id : chosen) {
        std::size_t dot = id.find(u'.');
        if (dot == WideString::npos)
            continue;
        while ((dot = id.find(u'.', dot + 1)) != WideString::npos) {
            const WideString candidate = id.substr(0, dot);
            // Goes on to the next dot, so the candidate grows by one part until no remaining id
            // contains it. If the dots run out first, the id adds nothing.
            if (ContainedInAny(candidate, remaining))
                continue;
            // A candidate inside a listed prefix is not added, yet the break below still ends the
            // search for this id, so no longer candidate is tried in its place.
            if (!ContainedInAny(candidate, prefixes))
                prefixes.push_back(candidate);
            break;
        }
    }
    return prefixes;
}

// The expected list is the full list after the call, so it repeats the entries of before, which
// must stay in front.
struct PrefixCase {
    const char* what;
    Ids chosen;
    Ids remaining;
    Ids before; // prefixes already in the list
    Ids expected;
};

class CollectDeletePrefixesTest : public testing::TestWithParam<PrefixCase> {};

TEST_P(CollectDeletePrefixesTest, FindsThePrefixes)
{
    const PrefixCase& c = GetParam();
    Ids prefixes = c.before;
    CollectDeletePrefixes(c.chosen, c.remaining, prefixes);
    EXPECT_EQ(prefixes, c.expected);
    // Ties the reference to the same hand-written lists, since the random test further down relies
    // on it alone.
    EXPECT_EQ(prefixes, ReferencePrefixes(c.chosen, c.remaining, c.before));
    // The search indexes whichever side is shorter: a long id without dots,
    // which adds no candidate and contains none, makes either side the
    // longer one, and the prefixes stay the same.
    for (const bool longerChosen : {false, true}) {
        Ids chosen = c.chosen;
        Ids remaining = c.remaining;
        (longerChosen ? chosen : remaining).emplace_back(200, u'q');
        // Each pass starts from the original list; going on with one that is already filled would
        // hide a missing prefix.
        Ids padded = c.before;
        CollectDeletePrefixes(chosen, remaining, padded);
        EXPECT_EQ(padded, c.expected) << (longerChosen ? "more chosen" : "more remaining");
    }
}

// Empty parts between dots count as parts. In "a..b" the second dot, at 2, ends the candidate
// "a."; in "..x" the dot at 1 ends ".", which the remaining "x" does not contain.
const PrefixCase kPrefixCases[] = {
    {"no dot", {u"editor"}, {}, {}, {}},
    {"one dot", {u"editor.feature"}, {}, {}, {}},
    {"nothing remains: up to the second dot", {u"org.sample.editor.feature"}, {}, {}, {u"org.sample"}},
    {"shared leading part gives the next candidate",
     {u"org.sample.editor.feature"},
     {u"org.sample.core.feature"},
     {},
     {u"org.sample.editor"}},
    {"all candidates shared", {u"org.sample.core.feature"}, {u"org.sample.core.feature"}, {}, {}},
    {"the whole id is never a candidate", {u"a.b.c"}, {u"a.b.x"}, {}, {}},
    {"containment by substring, not leading part", {u"org.sample.editor.feature"}, {u"x.org.sample.editor.y"}, {}, {}},
    {"case-sensitive", {u"org.sample.editor.feature"}, {u"Org.Sample.Editor.feature"}, {}, {u"org.sample"}},
    {"empty remaining id protects nothing", {u"a.b.c"}, {u""}, {}, {u"a.b"}},
    {"a shorter candidate inside a listed prefix is not appended",
     {u"org.sample.edit.x"},
     {u"org.sample.core"},
     {u"org.sample.editor"},
     {u"org.sample.editor"}},
    {"a longer candidate is appended",
     {u"org.sample.editors.x"},
     {u"org.sample.core"},
     {u"org.sample.editor"},
     {u"org.sample.editor", u"org.sample.editors"}},
    {"a shared id yields one entry", {u"a.b.c", u"a.b.c"}, {}, {}, {u"a.b"}},
    {"order follows the chosen ids", {u"z.y.x", u"a.b.c"}, {}, {}, {u"z.y", u"a.b"}},
    {"consecutive dots", {u"a..b"}, {}, {}, {u"a."}},
    {"leading dots", {u"..x"}, {u"x"}, {}, {u"."}},
    {"a later prefix that contains an earlier one is still appended", {u"b.c.d", u"ab.c.d"}, {}, {}, {u"b.c", u"ab.c"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CollectDeletePrefixesTest, testing::ValuesIn(kPrefixCases),
                         [](const testing::TestParamInfo<PrefixCase>& testInfo) {
                             // GoogleTest does not accept spaces in these names, so the row's
                             // description cannot serve as one. The index counts from zero:
                             // "case3" is the fourth row.
                             return "case" + std::to_string(testInfo.index);
                         });

// The reference that the indexes below are checked against.
TEST(ReferenceContainment, FollowsTheSubstringRule)
{
    struct Case {
        WideString text;
        Ids list;
        bool expected;
    };
    // The first two rows differ only in the list: an empty text is found in one empty entry, but
    // not where there are no entries.
    const Case cases[] = {
        {u"", {}, false},
        {u"", {u""}, true},
        {u"a", {u""}, false},
        {u"abc", {u"ab"}, false},
        {u"bc", {u"xx", u"abcd"}, true},
        {u"B", {u"abc"}, false},
        {u"abc", {u"abc"}, true},
        {u"ca", {u"abc"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContainedInAny(c.text, c.list), c.expected) << WideToNarrow(c.text);
}

InstallFeature FeatureWith(const WideString& id, const Ids& requirementIds)
{
    InstallFeature feature(id);
    for (const WideString& requirement : requirementIds)
        feature.AddRequirement(RequiredFeature{.id = requirement});
    return feature;
}

TEST(PlanDeletePrefixes, SplitsByIdAndKeepsRequirementOrder)
{
    InstallFeatureMap all;
    all.try_emplace(u"B.Tools", FeatureWith(u"B.Tools", {u"com.tools.x.feature", u"org.sample.core.feature"}));
    all.try_emplace(u"A.Editor", FeatureWith(u"A.Editor", {u"org.sample.editor.feature", u"LICENSE"}));
    // Never shown, still remaining: its requirement protects a shared candidate.
    all.try_emplace(u"Hidden", FeatureWith(u"Hidden", {u"org.sample.core.feature", u"com.tools"}));

    // "No.Such" is not in the map and must add nothing to either list.
    const RequirementSplit split = SplitRequirements(all, {u"B.Tools", u"A.Editor", u"No.Such"});
    // The order follows neither the call nor the calls to AddRequirement: A.Editor's ids come
    // before those of B.Tools, and LICENSE comes first although it was added second.
    EXPECT_EQ(split.chosen,
              (Ids{u"LICENSE", u"org.sample.editor.feature", u"com.tools.x.feature", u"org.sample.core.feature"}));
    EXPECT_EQ(split.remaining, (Ids{u"com.tools", u"org.sample.core.feature"}));

    // "org.sample" and "com.tools" both occur in what Hidden requires, so each id moves on to its
    // next dot. All candidates of "org.sample.core.feature" occur there too, and LICENSE has no
    // dot, so these two add nothing.
    EXPECT_EQ(PlanDeletePrefixes(all, {u"B.Tools", u"A.Editor"}), (Ids{u"org.sample.editor", u"com.tools.x"}));
    EXPECT_TRUE(PlanDeletePrefixes(all, {u"No.Such"}).empty());
    EXPECT_TRUE(PlanDeletePrefixes(all, {}).empty());
}

WideString RandomText(std::mt19937& random, std::size_t maxLength, std::u16string_view alphabet)
{
    // Both ends of a range are included, so a text may be empty. The alphabet may not: its size
    // less one would wrap round to a huge index.
    std::uniform_int_distribution<std::size_t> length(0, maxLength);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    WideString text(length(random), u' ');
    for (char16_t& unit : text)
        unit = alphabet[pick(random)];
    return text;
}

Ids RandomIds(std::mt19937& random, std::size_t maxCount, std::size_t maxLength, std::u16string_view alphabet)
{
    // No ids at all, empty ids and repeated ids can all come up, which covers those edge cases
    // without separate tests.
    Ids ids(std::uniform_int_distribution<std::size_t>(0, maxCount)(random));
    for (WideString& id : ids)
        id = RandomText(random, maxLength, alphabet);
    return ids;
}

TEST(SubstringIndex, AnswersLikeAScanOfEveryText)
{
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        // The last character of the alphabet takes two UTF-16 units and RandomText picks single
        // units, so texts can hold lone surrogates. The index has to compare units, not
        // characters.
        const Ids texts = RandomIds(random, 6, 12, u"ab.\u00e9\U0001F600");
        SubstringIndex index;
        for (const WideString& text : texts)
            index.Add(text);
        for (int query = 0; query < 40; ++query) {
            const WideString text = RandomText(random, 5, u"ab.\u00e9");
            EXPECT_EQ(index.Contains(text), ContainedInAny(text, texts));
        }
        // The random queries have at most 5 units, so the longer endings of a text, up to all 12
        // units, are asked for here.
        for (const WideString& text : texts)
            for (std::size_t start = 0; start < text.size(); ++start)
                EXPECT_TRUE(index.Contains(std::u16string_view(text).substr(start)));
    }
}

TEST(OccurrenceTrie, MarksThePatternPartsThatOccurInTheTexts)
{
    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round) {
        const Ids patterns = RandomIds(random, 6, 8, u"ab.\u00e9");
        const Ids texts = RandomIds(random, 6, 12, u"ab.\u00e9");
        OccurrenceTrie trie;
        std::vector<std::pair<WideString, OccurrenceTrie::Node>> parts;
        for (const WideString& pattern : patterns) {
            OccurrenceTrie::Node node = OccurrenceTrie::kRoot;
            for (std::size_t length = 1; length <= pattern.size(); ++length) {
                node = trie.Step(node, pattern[length - 1]);
                // Keeps each node with the part that leads to it: "ab." gives "a", "ab" and "ab.".
                // The empty part, which stays at the root, is not checked.
                parts.emplace_back(pattern.substr(0, length), node);
            }
        }
        // Marking comes once all patterns are in, and the nodes kept from the steps above must
        // still answer for their parts afterwards.
        trie.MarkOccurrencesIn(texts);
        for (const auto& [part, node] : parts)
            EXPECT_EQ(trie.Occurs(node), ContainedInAny(part, texts)) << WideToNarrow(part);
    }
}

TEST(CollectDeletePrefixes, MatchesThePlainSearchOnRandomIds)
{
    std::mt19937 random(11);
    for (int round = 0; round < 2000; ++round) {
        // The dot is in the alphabet twice, so about half the units are dots and many ids have the
        // two dots that a candidate needs.
        const Ids chosen = RandomIds(random, 8, 10, u"ab..");
        const Ids remaining = RandomIds(random, 8, 10, u"ab..");
        const Ids before = RandomIds(random, 2, 4, u"ab.");
        Ids prefixes = before;
        CollectDeletePrefixes(chosen, remaining, prefixes);
        ASSERT_EQ(prefixes, ReferencePrefixes(chosen, remaining, before)) << "round " << round;
    }
}

} // namespace
} // namespace vorlane
