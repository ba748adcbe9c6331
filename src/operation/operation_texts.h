#pragma once

#include <string_view>

// The texts of the kit operations that the user sees, in one place for the
// front ends and for translation.
namespace vorlane {

inline constexpr std::string_view kKitBusyMessage =
    "another run is working on this kit; try again when it has finished";
// Followed by the kit folder, ": " and the system's reason.
inline constexpr std::string_view kCannotOpenKitFolder = "cannot open the kit folder ";
inline constexpr std::string_view kCannotLockKitFolder = "cannot lock the kit folder ";

inline constexpr std::string_view kManifestNotCopied = "the manifest cannot be copied in memory";
inline constexpr std::string_view kRestoreStale = "The kit changed since the restore was shown; look at it again.";

// The steps of a restore, in their order: what its observer shows, and what a
// failure names after "The restore failed while ".
inline constexpr std::string_view kRestoreJournalStep = "writing the journal";
inline constexpr std::string_view kRestoreArchiveFolderStep = "making a folder for the archive that is replaced";
inline constexpr std::string_view kRestoreManifestFolderStep = "making a folder for the manifest that is replaced";
inline constexpr std::string_view kRestoreManifestStep = "putting back the manifest";
inline constexpr std::string_view kRestoreArchiveStep = "putting back the archive";
inline constexpr std::string_view kRestoreArchiveAsideStep = "setting the replaced archive aside";
inline constexpr std::string_view kRestoreManifestAsideStep = "setting the replaced manifest aside";
inline constexpr std::string_view kRestoreRecordStep = "removing the run record";

// A clean: its steps (a path follows kCleanFileStep), what a failure names
// after kCleanFailedWhile, and its outcomes.
inline constexpr std::string_view kCleanJournalStep = "writing the journal";
inline constexpr std::string_view kCleanFileStep = "setting aside ";
inline constexpr std::string_view kCleanJournalRemovedStep = "removing the journal";
inline constexpr std::string_view kCleanFailedWhile = "The clean failed while ";
inline constexpr std::string_view kCleanStale = "The kit changed since the clean was shown; look at it again.";
inline constexpr std::string_view kCleanLeftSetAside =
    "What the clean set aside could not all be removed; the next command removes it: ";

// Followed by the refused ids, each in quotes after a blank.
inline constexpr std::string_view kNotRemovableOne = "Not an installfeature that can be removed from this kit:";
inline constexpr std::string_view kNotRemovableMany = "Not installfeatures that can be removed from this kit:";

// The note of a run from which nothing left the archive; followed by the
// backup's file name and kArchiveKeptEnd.
inline constexpr std::string_view kArchiveKept =
    "Nothing in updateSite.zip belongs only to the chosen installfeatures: the archive was kept as it was, and "
    "its backup \"";
inline constexpr std::string_view kArchiveKeptEnd = "\" is a second name of the same file. The manifest was edited.";

// A trim into a new folder: its own stages, and its outcomes; the folder's
// path goes before kOutputNotMade.
inline constexpr std::string_view kCopyingKitStatus = "Copying the kit into the new folder.";
inline constexpr std::string_view kNamingOutputStatus = "Giving the new folder its name.";
inline constexpr std::string_view kOutputNotMade = " was not made; the kit was not changed.";
inline constexpr std::string_view kOutputInsideKit = "it would lie inside the kit, which stays as it is";
inline constexpr std::string_view kArchiveCopiedAsItWas =
    "Nothing in updateSite.zip belongs only to the chosen installfeatures: the archive was copied as it was. "
    "The manifest was edited.";

// The journal and the trim job's own failures; a path or the reason follows.
inline constexpr std::string_view kJournalDamaged = "the journal is damaged: ";
inline constexpr std::string_view kCannotLookAt = "cannot look at ";
inline constexpr std::string_view kStepCannotBeJournalled = "a step cannot be journalled: ";
inline constexpr std::string_view kNameCannotBeJournalled = "a name cannot be journalled: ";
inline constexpr std::string_view kCannotWriteJournal = "cannot write the journal ";
inline constexpr std::string_view kCannotRecordStep = "cannot record a step in the journal ";
inline constexpr std::string_view kCannotMakeNewArchive = "cannot make the new archive: ";
inline constexpr std::string_view kCannotSetNewArchiveOwner = "cannot set the new archive's owner: ";
inline constexpr std::string_view kCannotReadNewArchive = "cannot read the new archive: ";
inline constexpr std::string_view kCannotRecordRun = "cannot record the run for a later restore: ";

} // namespace vorlane
