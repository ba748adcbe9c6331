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
inline constexpr std::string_view kUnzipNotFound = "Unzip utility not found on PATH.";
inline constexpr std::string_view kPathSearched = "Folders searched: ";
inline constexpr std::string_view kNoPathFolders = "(no folders)";
inline constexpr std::string_view kToolsNeeded =
    "\nThe tools engine runs zip and unzip from PATH and cannot remove anything without them.\n"
    "Put them on PATH, or use the direct engine (the default), which needs neither.";

// The engines' failures. Pieces: a path, a name or a number goes between them,
// and ": " with the reason follows where one is known.
inline constexpr std::string_view kCannotCopy = "cannot copy ";
inline constexpr std::string_view kCopyTo = " to ";
inline constexpr std::string_view kCannotRewrite = "cannot rewrite ";
inline constexpr std::string_view kIsNotRegularFile = " is not a regular file";
inline constexpr std::string_view kEngineNotAvailableBefore = "the ";
inline constexpr std::string_view kEngineNotAvailableAfter = " engine is not available in this build";
inline constexpr std::string_view kToolNameUnusableBefore = "the tool name \"";
inline constexpr std::string_view kToolNameUnusableAfter = "\" is not usable";
inline constexpr std::string_view kNotExecutableFile = " is not an executable file";
inline constexpr std::string_view kToolNotFoundBefore = "\"";
inline constexpr std::string_view kToolNotFoundAfter = "\" was not found on PATH";
inline constexpr std::string_view kCannotCreateWorkFolder = "cannot create the work folder ";
inline constexpr std::string_view kUnzipCannotRun = "the unzip tool cannot be run: ";
inline constexpr std::string_view kZipCannotRun = "the zip tool cannot be run: ";
inline constexpr std::string_view kZipMadeNoArchive = "zip reported success but made no archive: ";
inline constexpr std::string_view kCannotCopyNewArchive = "cannot copy the new archive into ";
inline constexpr std::string_view kShellNotStarted = "the shell could not be started";
inline constexpr std::string_view kZipNothingToPack = "zip found nothing to pack (exit status 12)";
inline constexpr std::string_view kEndedWithExitStatus = " ended with exit status ";
inline constexpr std::string_view kFilesNotDeleted = " file(s) could not be deleted";

// A list of names: each on its own indented line, the rest counted.
inline constexpr std::string_view kListedNameIndent = "\n     ";
inline constexpr std::string_view kMoreNamesBefore = "\n     and ";
inline constexpr std::string_view kMoreNamesAfter = " more";

} // namespace vorlane
