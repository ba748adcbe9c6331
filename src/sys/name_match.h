#pragma once

#include <string>
#include <string_view>

namespace vorlane {

// Names are compared as UTF-8 with one case rule for every walk: the letters
// A-Z equal a-z; every other character equals only itself.

// A byte under the case rule: A-Z become a-z. Inline: walks and selections
// fold every byte of every name they compare.
inline unsigned char FoldedByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// The text with A-Z made a-z.
std::string FoldedText(std::string_view text);

// True when name begins with prefix under the case rule.
bool StartsWithFolded(std::string_view name, std::string_view prefix);

// "*.*" selects every name; a text followed by "*.*" selects every name that
// begins with that text; any other pattern selects the name equal to it.
// Wildcards inside the text are ordinary characters.
bool NameMatchesPattern(std::string_view name, std::string_view pattern);

} // namespace vorlane
