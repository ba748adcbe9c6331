#include "plan/prefix_deletion.h"

#include "sys/name_match.h"

#include <algorithm>

namespace vorlane {
namespace {

// Order of folded prefixes against a name folded on the fly: true when
// name < prefix.
bool NameBefore(std::string_view name, const std::string& prefix)
{
    const std::size_t common = std::min(name.size(), prefix.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char a = FoldedByte(name[i]);
        const auto b = static_cast<unsigned char>(prefix[i]);
        if (a != b)
            return a < b;
    }
    return name.size() < prefix.size();
}

} // namespace

PrefixMatcher::PrefixMatcher(const std::vector<WideString>& prefixes)
{
    std::vector<std::string> folded;
    folded.reserve(prefixes.size());
    for (const WideString& prefix : prefixes)
        folded.push_back(FoldedText(WideToNarrow(prefix)));
    std::sort(folded.begin(), folded.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
    });
    // A prefix that begins with a shorter one selects nothing more. Sorted,
    // the shorter one is always the last one kept.
    for (std::string& prefix : folded) {
        if (m_prefixes.empty() || !prefix.starts_with(m_prefixes.back()))
            m_prefixes.push_back(std::move(prefix));
    }
}

bool PrefixMatcher::Matches(std::string_view name) const
{
    // With no prefix beginning with another, the only candidate is the
    // greatest prefix not above the name.
    const auto above = std::upper_bound(m_prefixes.begin(), m_prefixes.end(), name,
                                        [](std::string_view n, const std::string& p) { return NameBefore(n, p); });
    if (above == m_prefixes.begin())
        return false;
    return StartsWithFolded(name, *std::prev(above));
}

bool PrefixMatcher::SelectsFile(std::string_view relativePath) const
{
    if (relativePath.empty() || relativePath.back() == '/')
        return false;
    bool selected = false;
    bool leading = true; // "./a" and "a" are one name, as unzip writes them
    std::size_t start = 0;
    while (true) {
        const std::size_t end = relativePath.find('/', start);
        const std::string_view component = relativePath.substr(start, end - start);
        if (leading && end != std::string_view::npos && (component.empty() || component == ".")) {
            start = end + 1;
            continue;
        }
        leading = false;
        if (end == std::string_view::npos)
            return selected || Matches(component);
        if (component.starts_with('.'))
            return false;
        if (!component.empty() && !selected)
            selected = Matches(component);
        start = end + 1;
    }
}

FileDeletion DeleteMatchingPrefixes(const NarrowString& root, const std::vector<WideString>& prefixes)
{
    const PrefixMatcher matcher(prefixes);
    if (matcher.empty())
        return FileDeletion();
    return DeleteSelectedFiles(root, [&matcher](std::string_view name) { return matcher.Matches(name); });
}

bool IsSelectedForDeletion(std::string_view relativePath, const std::vector<WideString>& prefixes)
{
    return PrefixMatcher(prefixes).SelectsFile(relativePath);
}

} // namespace vorlane
