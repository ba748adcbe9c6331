/*
 * Checks the CLI's JSON output against the examples in docs/json.md. One function cuts the example
 * out of the document by its marker comment, the other walks value and example together and
 * returns the first difference as a sentence with its path.
 */
#include "cli/json_vocabulary.h"

#include "support/temp_dir.h"

#include <filesystem>
#include <stdexcept>

namespace vorlane::test {

namespace {

std::string KindOf(const nlohmann::ordered_json& value)
{
    if (value.is_number())
        return "number"; // integer or not, signed or not: one kind for a reader
    return value.type_name();
}

} // namespace

nlohmann::ordered_json DocumentedExample(const std::string& kind)
{
    // Three parents up from this source file, tests/cli/json_vocabulary.cpp, is the folder that
    // holds docs.
    const std::filesystem::path doc =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "docs" / "json.md";
    const std::string text = ReadFile(doc);
    const std::string marker = "<!-- shape: " + kind + " -->\n```json\n";
    const std::size_t start = text.find(marker);
    if (start == std::string::npos)
        throw std::runtime_error("docs/json.md shows no example of " + kind);
    const std::size_t body = start + marker.size();
    return nlohmann::ordered_json::parse(text.substr(body, text.find("```", body) - body));
}

std::string ShapeDifference(const nlohmann::ordered_json& value, const nlohmann::ordered_json& example,
                            const std::string& at)
{
    // The only tolerated mismatch: null where the example has a string, at a path such as "$.kit".
    const bool nullKit = value.is_null() && example.is_string() && at.ends_with(".kit");
    if (KindOf(value) != KindOf(example) && !nullKit)
        return at + " is " + KindOf(value) + ", documented " + KindOf(example);
    if (value.is_object()) {
        std::vector<std::string> keys;
        std::vector<std::string> documented;
        for (const auto& [key, item] : value.items())
            keys.push_back(key);
        for (const auto& [key, item] : example.items())
            documented.push_back(key);
        // ordered_json keeps document order, so the same keys in another order differ too. Past
        // this check value.at(key) cannot throw.
        if (keys != documented) {
            std::string both = at + " has keys";
            for (const std::string& key : keys)
                both += " " + key;
            both += ", documented";
            for (const std::string& key : documented)
                both += " " + key;
            return both;
        }
        for (const auto& [key, item] : example.items())
            if (std::string difference = ShapeDifference(value.at(key), item, at + "." + key); !difference.empty())
                return difference;
    }
    // Each element is held against the example's first; an empty example array says nothing of its
    // elements, so they go unchecked.
    if (value.is_array() && !example.empty())
        for (std::size_t i = 0; i < value.size(); ++i)
            if (std::string difference = ShapeDifference(value[i], example[0], at + "[" + std::to_string(i) + "]");
                !difference.empty())
                return difference;
    return {};
}

} // namespace vorlane::test
