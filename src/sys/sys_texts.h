#pragma once

#include <string_view>

// The texts of the system layer that reach the user, in one place for the
// front ends and for translation. A quoted path follows the first two.
namespace vorlane {

inline constexpr std::string_view kCannotMakePrivateFolder = "Cannot make a private folder in \"";
inline constexpr std::string_view kCannotLockFolder = "Cannot lock the folder \"";
inline constexpr std::string_view kInvalidName = "invalid name";
inline constexpr std::string_view kFolderInUse = "it is in use";
inline constexpr std::string_view kFolderNotOurs = "it is not ours";

} // namespace vorlane
