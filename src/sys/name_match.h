#pragma once

#include "sys/strings.h"

#include <string>
#include <string_view>
#include <vector>

namespace vorlane {

// Names are compared as UTF-8 with one case rule for every walk: the letters
// A-Z equal a-z; every other character equals only itself.

// "*.*" selects every name; a text followed by "*.*" selects every name that
// begins with that text; any other pattern selects the name equal to it.
// Wildcards inside the text are ordinary characters.
bool NameMatchesPattern(std::string_view name, std::string_view pattern);

// Answers "does this name begin with one of the prefixes?" in logarithmic
// time, for walks that test every entry against many prefixes.
class PrefixMatcher {
public:
    explicit PrefixMatcher(const std::vector<WideString>& prefixes);

    bool empty() const { return m_prefixes.empty(); }
    bool Matches(std::string_view name) const;

    // For a path relative to the walked folder ("a/b/c.jar"; a trailing "/"
    // marks a folder): true when it names a file that the prefix deletion
    // removes, i.e. no folder on the way begins with "." and the file or one
    // of the folders above it matches a prefix.
    bool SelectsFile(std::string_view relativePath) const;

private:
    // Folded, sorted, and none of them begins with another one.
    std::vector<std::string> m_prefixes;
};

} // namespace vorlane
