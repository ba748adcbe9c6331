#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vorlane::test {

// The ids of the installfeatures in the output of `list --json`, in order.
std::vector<std::string> IdsOfList(const std::string& listJson);

// The ids that `list --json` shows for the kit at kit.
std::vector<std::string> ListedIds(const std::filesystem::path& kit);

} // namespace vorlane::test
