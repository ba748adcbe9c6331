#pragma once

#include "support/zip_writer.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::test {

// An archive built byte by byte in a shape that real writers make, or that
// damage, cutting or nesting makes: a rewrite that leaves out the entries
// named "gone" either gives exactly `expected`, or refuses with `refusal` in
// its reason.
struct ArchiveShape {
    const char* label;
    std::function<std::string()> input;
    std::function<std::string()> expected; // the whole new archive; empty: refused
    const char* refusal = nullptr;         // part of the refusal's text
    bool unzipClean = true;                // unzip -t passes on the new archive without a warning
};

const std::vector<ArchiveShape>& ArchiveShapes();

// The entries a rewrite of the shapes leaves out.
bool NamedGone(std::string_view name);

// Entries of every kind that BuildZip makes, two of them named "gone".
std::vector<RawEntry> Mixed();

} // namespace vorlane::test
