#include "cli/feature_output.h"

#include <algorithm>

namespace vorlane::cli {

std::size_t DisplayWidth(const std::string& text)
{
    // Continuation bytes (10xxxxxx) do not start a character.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string FeatureTable(const std::vector<ListedFeature>& features)
{
    struct Row {
        std::string name, size, id;
    };
    std::vector<Row> rows;
    std::size_t nameWidth = 0;
    std::size_t sizeWidth = 0;
    for (const ListedFeature& feature : features) {
        Row row{OneLine(feature.displayName), UncompressedSizeText(feature.uncompressedSize), OneLine(feature.id)};
        nameWidth = std::max(nameWidth, DisplayWidth(row.name));
        sizeWidth = std::max(sizeWidth, DisplayWidth(row.size));
        rows.push_back(std::move(row));
    }

    std::string table;
    for (const Row& row : rows) {
        table += row.name;
        table.append(nameWidth - DisplayWidth(row.name) + 2, ' ');
        table += row.size;
        table.append(sizeWidth - DisplayWidth(row.size) + 2, ' ');
        table += row.id;
        table += '\n';
    }
    return table;
}

nlohmann::ordered_json FeaturesJson(const std::vector<ListedFeature>& features)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const ListedFeature& feature : features)
        array.push_back({{"id", WideToNarrow(feature.id)},
                         {"name", WideToNarrow(feature.displayName)},
                         {"uncompressedSize", feature.uncompressedSize}});
    return array;
}

std::string JsonText(const nlohmann::ordered_json& value)
{
    return value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

} // namespace vorlane::cli
