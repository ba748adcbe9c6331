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

// Reasons, after a path or on their own.
inline constexpr std::string_view kNotRegularFile = "not a regular file";
inline constexpr std::string_view kNotValidFileName = "not a valid file name";
inline constexpr std::string_view kOutOfMemory = "out of memory";
inline constexpr std::string_view kNoMemoryForDigest = "not enough memory to compute a SHA-256 digest";

// Followed by a path or by ": " and the system's reason.
inline constexpr std::string_view kCannotRead = "cannot read";
inline constexpr std::string_view kCannotRemove = "cannot remove";

} // namespace vorlane
