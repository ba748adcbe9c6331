#pragma once

#include <string_view>

// The texts of loading a kit that the user sees, in one place for the front
// ends and for translation. Those that end in a colon and an indent are
// followed by a path.
namespace vorlane {

inline constexpr std::string_view kReadingManifestStatus = "Reading and processing install manifest.";
inline constexpr std::string_view kManifestMissing = "The install manifest does not exist:\n     ";
inline constexpr std::string_view kArchiveMissing = "updateSite.zip does not exist:\n     ";
inline constexpr std::string_view kManifestUnreadable = "The install manifest cannot be read:\n     ";
inline constexpr std::string_view kArchiveUnreadable = "updateSite.zip cannot be read:\n     ";
inline constexpr std::string_view kFeaturesUnselectable = "its installfeatures cannot be selected";
inline constexpr std::string_view kChooseAgain = "Please choose correct directory location.";
inline constexpr std::string_view kKitChangedMessage =
    "The kit changed since it was loaded: load it again before removing anything.";

// Why a manifest cannot be read, written or parsed.
inline constexpr std::string_view kUnknownParseError = "unknown parse error";
inline constexpr std::string_view kNotWellFormed = "the file is not well-formed XML";
inline constexpr std::string_view kFileTooLarge = "the file is too large";
inline constexpr std::string_view kCannotWriteEncoding = "cannot write the encoding ";
inline constexpr std::string_view kDocumentNotWritten = "the document could not be written";
inline constexpr std::string_view kNoDocumentLoaded = "no document is loaded";
// Followed by the line number, ": " and the parser's message.
inline constexpr std::string_view kParseErrorLine = "line ";
// After a path.
inline constexpr std::string_view kIsAFolder = " is a folder";
// Followed by a path, ": " and the reason.
inline constexpr std::string_view kCannotSave = "cannot save ";

// Around the id of an installfeature that a trim should remove but the
// manifest does not hold (any more).
inline constexpr std::string_view kNoFeatureToRemove = "the manifest has no installfeature ";
inline constexpr std::string_view kToRemove = " to remove";

} // namespace vorlane
