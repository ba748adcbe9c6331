#include "sys/name_match.h"

#include <algorithm>

namespace vorlane {
namespace {

constexpr std::string_view kAllNames = "*.*";

unsigned char Fold(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

std::string Folded(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(Fold(c));
    return out;
}

bool StartsWithFolded(std::string_view name, std::string_view prefix)
{
    if (name.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Fold(name[i]) != Fold(prefix[i]))
            return false;
    }
    return true;
}

// Order of folded prefixes against a name folded on the fly: true when
// name < prefix.
bool NameBefore(std::string_view name, const std::string& prefix)
{
    const std::size_t common = std::min(name.size(), prefix.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char a = Fold(name[i]);
        const auto b = static_cast<unsigned char>(prefix[i]);
        if (a != b)
            return a < b;
    }
    return name.size() < prefix.size();
}

} // namespace

bool NameMatchesPattern(std::string_view name, std::string_view pattern)
{
    if (pattern.ends_with(kAllNames))
        return StartsWithFolded(name, pattern.substr(0, pattern.size() - kAllNames.size()));
    return name.size() == pattern.size() && StartsWithFolded(name, pattern);
}

PrefixMatcher::PrefixMatcher(const std::vector<WideString>& prefixes)
{
    std::vector<std::string> folded;
    folded.reserve(prefixes.size());
    for (const WideString& prefix : prefixes)
        folded.push_back(Folded(WideToNarrow(prefix)));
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
    std::size_t start = 0;
    while (true) {
        const std::size_t end = relativePath.find('/', start);
        const std::string_view component = relativePath.substr(start, end - start);
        if (end == std::string_view::npos)
            return selected || Matches(component);
        if (component.starts_with('.'))
            return false;
        if (!component.empty() && !selected)
            selected = Matches(component);
        start = end + 1;
    }
}

} // namespace vorlane
