#include "cli/listed_ids.h"

#include "cli/cli_process.h"

#include <nlohmann/json.hpp>

namespace vorlane::test {

std::vector<std::string> IdsOfList(const std::string& listJson)
{
    std::vector<std::string> ids;
    // Parsed first: the loop must not run over a part of a temporary.
    const nlohmann::json listed = nlohmann::json::parse(listJson);
    for (const auto& feature : listed.at("installfeatures"))
        ids.push_back(feature.at("id"));
    return ids;
}

std::vector<std::string> ListedIds(const std::filesystem::path& kit)
{
    return IdsOfList(RunCli({"list", kit.string(), "--json"}).out);
}

} // namespace vorlane::test
