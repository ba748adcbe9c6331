#pragma once

#include "support/kit_builder.h"
#include "support/tree_helpers.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vorlane::test {

// The lines of a text, without their line breaks.
std::vector<std::string> LinesOf(const std::string& text);

// Entry names of an archive as `unzip -Z1` lists them.
std::vector<std::string> UnzipListing(const std::filesystem::path& archive);

// Uncompressed size of each entry of an archive (libzip).
std::map<std::string, std::uint64_t> EntrySizes(const std::filesystem::path& archive);

// A test name made of a case's description: its words, capitalised and joined.
std::string CaseName(const std::string& description);

// Names parameterised tests after the description field of their case.
struct DescribedCase {
    template <typename Info>
    std::string operator()(const Info& info) const
    {
        return CaseName(info.param.description);
    }
};

} // namespace vorlane::test
