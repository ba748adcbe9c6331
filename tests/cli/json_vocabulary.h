#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace vorlane::test {

// The example that docs/json.md shows for a kind of output: "list", "plan",
// "trim", "restore", "check" or "error".
nlohmann::ordered_json DocumentedExample(const std::string& kind);

// What keeps value from having the example's shape (the same keys in the
// same order, values of the same types, array elements shaped like the
// example's first; a "kit" may be null), or empty when nothing does.
std::string ShapeDifference(const nlohmann::ordered_json& value, const nlohmann::ordered_json& example,
                            const std::string& at = "$");

} // namespace vorlane::test
