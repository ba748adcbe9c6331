#pragma once

#include "zip/zip_rewrite.h"

#include <filesystem>
#include <string>

namespace vorlane::test {

// Rewrites the archive at from into a new file at to (made or emptied).
Result<RewriteFigures> RewriteFile(const std::string& from, const std::string& to, const RewriteOptions& options);

// The same with the entries that removes selects left out, verify and stop as
// RewriteOptions takes them.
Result<RewriteFigures> Rewrite(const std::filesystem::path& from, const std::filesystem::path& to,
                               const RemovesEntry& removes, bool verify = true, const StopRequested& stop = {});

// Rewrites the archive held in bytes (leaving out about every other entry)
// and, when the rewrite accepts it, checks that the new archive reads back
// with exactly the kept entries, in order, and that rewriting it keeping
// everything gives the same bytes. Returns an empty string when the property
// holds (a refusal holds it too), else what broke. scratch is a folder for
// the files.
std::string CheckRewriteProperty(const std::string& bytes, const std::string& scratch);

} // namespace vorlane::test
