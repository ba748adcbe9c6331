#include "sys/name_match.h"

namespace vorlane {
namespace {

constexpr std::string_view kAllNames = "*.*";

} // namespace

std::string FoldedText(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(FoldedByte(c));
    return out;
}

bool StartsWithFolded(std::string_view name, std::string_view prefix)
{
    if (name.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (FoldedByte(name[i]) != FoldedByte(prefix[i]))
            return false;
    }
    return true;
}

bool NameMatchesPattern(std::string_view name, std::string_view pattern)
{
    // With Log*.* the last three characters are cut off and the prefix Log selects LOGBOOK, which
    // needs no dot; *.* alone leaves an empty prefix.
    if (pattern.ends_with(kAllNames))
        return StartsWithFolded(name, pattern.substr(0, pattern.size() - kAllNames.size()));
    return name.size() == pattern.size() && StartsWithFolded(name, pattern);
}

} // namespace vorlane
