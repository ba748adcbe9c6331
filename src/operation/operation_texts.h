#pragma once

#include <string_view>

// The texts of the kit operations that the user sees, in one place for the
// front ends and for translation.
namespace vorlane {

// Followed by the refused ids, each in quotes after a blank.
inline constexpr std::string_view kNotRemovableOne = "Not an installfeature that can be removed from this kit:";
inline constexpr std::string_view kNotRemovableMany = "Not installfeatures that can be removed from this kit:";

} // namespace vorlane
