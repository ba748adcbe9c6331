#pragma once

#include <string_view>

// The texts of a removal that the user sees, in one place for the front ends
// and for translation.
namespace vorlane {

// The stages of a run, in their order.
inline constexpr std::string_view kDeterminingStatus = "Determining features to deleted.";
inline constexpr std::string_view kExpandingStatus = "Expanding updateSite.zip to temporary location";
inline constexpr std::string_view kRenamingStatus = "Renaming updateSite.zip to preserve original file";
inline constexpr std::string_view kDeletingStatus = "Deleting feature files from temporary location.";
inline constexpr std::string_view kCreatingStatus = "Creating new updateSite.zip file.";
inline constexpr std::string_view kCopyingStatus = "Copying install manifest to preserve original.";
inline constexpr std::string_view kModifyingStatus = "Modifying install manifest to remove features.";
inline constexpr std::string_view kCleaningStatus = "Cleaning up temporary area.";
inline constexpr std::string_view kCompleteStatus = "Processing to remove features COMPLETE.";

// The direct engine could check only the records of these kept entries.
inline constexpr std::string_view kRecordsOnlyNote =
    "Kept entries whose data this build cannot check (only their records were checked):";

// zip would pack standard input in place of a link named "-" at the top.
inline constexpr std::string_view kDashLinkRefused =
    "the archive has a link named \"-\", which zip cannot pack (it reads standard input for that name); "
    "the direct engine keeps it: --engine direct";

inline constexpr std::string_view kKitLeftAsItWas = "The kit was left as it was.";
inline constexpr std::string_view kNothingChanged = "Nothing was changed.";
inline constexpr std::string_view kNoTempDirMessage = "Unable to locate temporary directory - unable to continue";
inline constexpr std::string_view kNoKitLoaded = "No kit is loaded.";

// The start-up warning about the archive tools, which are taken from PATH
// only; the line after the tools' ends with the folders of PATH.
inline constexpr std::string_view kZipNotFound = "Zip utility not found on PATH.";
inline constexpr std::string_view kUnzipNotFound = "unZip utility not found on PATH.";
inline constexpr std::string_view kPathSearched = "Folders searched: ";
inline constexpr std::string_view kNoPathFolders = "(no folders)";
inline constexpr std::string_view kToolsNeeded =
    "\nThis program will not function correctly without the ZIP and UNZIP utilities;\n"
    "if these utilities are not in the current PATH,\n"
    "please EXIT this program now.";

} // namespace vorlane
