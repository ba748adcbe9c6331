/*
 * Formats installfeatures for output, as an aligned text table or as JSON. FeatureTable measures
 * its cells with DisplayWidth, because neither the bytes nor the characters of a UTF-8 name tell
 * how many columns it fills. The JSON functions build on FeatureJson, and JsonText turns a
 * finished value into text.
 */
#include "cli/feature_output.h"

#include <clocale>
#include <cwchar>
#include <locale.h>
#include <wchar.h>

#include <algorithm>

namespace vorlane::cli {

std::size_t DisplayWidth(const std::string& text)
{
    // The names are UTF-8 whatever the user's locale says; the widths are
    // the C library's (wcwidth) for UTF-8. Made once, kept to the end.
    static const locale_t kUtf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    // uselocale changes the locale of this thread only. If the UTF-8 locale could not be made, the
    // text is measured in the current one.
    const locale_t previous = kUtf8 != nullptr ? ::uselocale(kUtf8) : nullptr;
    std::size_t width = 0;
    std::mbstate_t state{};
    for (std::size_t at = 0; at < text.size();) {
        wchar_t character = 0;
        const std::size_t length = std::mbrtowc(&character, text.data() + at, text.size() - at, &state);
        if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2) || length == 0) {
            // A byte that is no character (or a zero) takes one column as it is shown.
            state = std::mbstate_t{};
            ++width;
            ++at;
            continue;
        }
        const int columns = ::wcwidth(character);
        // wcwidth gives -1 for a character that cannot be printed, such as a control character;
        // added as it is, it would shrink the width, so it counts as one column.
        width += columns < 0 ? 1 : static_cast<std::size_t>(columns);
        at += length;
    }
    // Put back before returning, or the caller would go on in the UTF-8 locale.
    if (previous != nullptr)
        ::uselocale(previous);
    return width;
}

// Works in two passes, since the padding of the first row depends on the widest cell of all rows.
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
        // Two spaces follow the widest cell: with a widest name of 10 columns, a name of 4 gets 10
        // - 4 + 2 = 8 spaces.
        table.append(nameWidth - DisplayWidth(row.name) + 2, ' ');
        table += row.size;
        table.append(sizeWidth - DisplayWidth(row.size) + 2, ' ');
        table += row.id;
        table += '\n';
    }
    return table;
}

nlohmann::ordered_json FeatureJson(const WideString& id, const WideString& name)
{
    return {{"id", WideToNarrow(id)}, {"name", WideToNarrow(name)}};
}

nlohmann::ordered_json FeaturesJson(const std::vector<ListedFeature>& features)
{
    // Made an array explicitly, so that an empty list prints as [] and not as null.
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const ListedFeature& feature : features) {
        nlohmann::ordered_json object = FeatureJson(feature.id, feature.displayName);
        object["uncompressedSize"] = feature.uncompressedSize;
        array.push_back(std::move(object));
    }
    return array;
}

std::string JsonText(const nlohmann::ordered_json& value)
{
    // The library's default handler throws on invalid UTF-8. The false leaves non-ASCII characters
    // unescaped.
    return value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

} // namespace vorlane::cli
