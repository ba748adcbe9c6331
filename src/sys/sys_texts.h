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
inline constexpr std::string_view kNotEmpty = "it exists and is not empty";
inline constexpr std::string_view kNotAFolder = "it exists and is not a folder";
inline constexpr std::string_view kNotRegularFile = "not a regular file";
// After a path.
inline constexpr std::string_view kPathIsNotRegularFile = " is not a regular file";
inline constexpr std::string_view kNotValidFileName = "not a valid file name";
inline constexpr std::string_view kOutOfMemory = "out of memory";
inline constexpr std::string_view kNoMemoryForDigest = "not enough memory to compute a SHA-256 digest";
inline constexpr std::string_view kFileShrank = "the file became shorter while it was read";
// After a program's name, for a program that could not be run.
inline constexpr std::string_view kArgumentHoldsZero = ": an argument holds a zero character";
inline constexpr std::string_view kProgramNotOnPath = ": program not found on PATH";
// Followed by the system's reason.
inline constexpr std::string_view kCannotMakePipe = ": cannot make a pipe: ";
inline constexpr std::string_view kCannotStartProgram = ": cannot start: ";
inline constexpr std::string_view kCannotWaitForProgram = ": cannot wait for the program: ";
// After a path that was made, followed by the reason its last step failed.
inline constexpr std::string_view kWasMadeButPermissions = " was made, but its permissions cannot be set: ";
inline constexpr std::string_view kWasMadeBut = " was made, but ";
// Followed by the offset, then ": " and the reason.
inline constexpr std::string_view kCannotReadAtByte = "cannot read at byte ";

// Followed by a path or by ": " and the system's reason.
inline constexpr std::string_view kCannotRead = "cannot read";
inline constexpr std::string_view kCannotRemove = "cannot remove";
inline constexpr std::string_view kCannotWrite = "cannot write";
inline constexpr std::string_view kCannotSync = "cannot sync";
inline constexpr std::string_view kCannotOpen = "cannot open";
inline constexpr std::string_view kCannotCreate = "cannot create";
inline constexpr std::string_view kCannotWriteScript = "cannot write the script";

// Followed by the shown folder, then ": " and the system's reason.
inline constexpr std::string_view kCannotCreateFileIn = "cannot create a file in ";
inline constexpr std::string_view kCannotSetNewFileMode = "cannot set the permissions of a new file in ";
inline constexpr std::string_view kCannotWriteNewFile = "cannot write a new file in ";
inline constexpr std::string_view kCannotCopyIntoNewFile = "cannot copy into a new file in ";

// Followed by a folder, ": " and the system's reason.
inline constexpr std::string_view kCannotList = "cannot list the folder ";
// Followed by a path, ": " and the system's reason.
inline constexpr std::string_view kCannotLookAt = "cannot look at ";
inline constexpr std::string_view kNoProgramToStart = "no program to start";
// A rename or a removal: the pieces go between the paths; the reason follows.
inline constexpr std::string_view kCannotRename = "cannot rename ";
inline constexpr std::string_view kCannotMove = "cannot move ";
inline constexpr std::string_view kRenameTo = " to ";
inline constexpr std::string_view kCannotExchange = "cannot exchange ";
inline constexpr std::string_view kExchangeAnd = " and ";
// A step that happened but could not be made durable: after its path, then the sync's failure.
inline constexpr std::string_view kWasWrittenBut = " was written, but ";
inline constexpr std::string_view kWasRemovedBut = " was removed, but ";
inline constexpr std::string_view kWasRenamedTo = " was renamed to ";
inline constexpr std::string_view kButSep = ", but ";
// Followed by a path.
inline constexpr std::string_view kNoFileToPut = "no file to put at ";
inline constexpr std::string_view kCannotCopyEntry = "cannot copy ";
// After that path and ": ".
inline constexpr std::string_view kNotFileFolderOrLink = "not a file, a folder or a link";

// After a script's path and ": ".
inline constexpr std::string_view kLineCannotBeStored = "a line cannot be stored";

} // namespace vorlane
