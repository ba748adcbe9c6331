#pragma once

#include "sys/directory_ops.h"
#include "sys/strings.h"

#include <string>
#include <string_view>
#include <vector>

namespace vorlane {

// Which files a deletion prefix removes: every file whose name begins with
// it, and every file inside a folder whose name begins with it, letters
// compared without regard to case (A-Z only); folders whose names begin with
// "." are left alone.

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
    // of the folders above it matches a prefix. Leading "./" and "/" and
    // repeated "/" are not part of the name ("./a//b" is "a/b").
    bool SelectsFile(std::string_view relativePath) const;

private:
    // Folded, sorted, and none of them begins with another one.
    std::vector<std::string> m_prefixes;
};

// Deletes, in one walk of the tree below root, every file that the prefixes
// select. No prefix deletes nothing, also when root is missing. Names are
// compared as bytes with the UTF-8 form of the prefixes, so a name that is not
// UTF-8 is matched (and deleted, or reported when it cannot be) like any other.
FileDeletion DeleteMatchingPrefixes(const NarrowString& root, const std::vector<WideString>& prefixes);

// True when a file at this relative path ("a/b/c.jar") would be deleted by
// DeleteMatchingPrefixes; a name ending in "/" is a folder and stays. For
// many paths build one PrefixMatcher and ask it instead.
bool IsSelectedForDeletion(std::string_view relativePath, const std::vector<WideString>& prefixes);

} // namespace vorlane
