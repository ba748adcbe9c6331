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

// The findings of a check of a kit; a path, an id or a reason follows
// where the text ends with a blank or ": ".
inline constexpr std::string_view kCheckCannotRead = "cannot read ";
inline constexpr std::string_view kCheckRequirementOf = "installfeature ";
inline constexpr std::string_view kCheckItsRequirement = ": its requirement ";
inline constexpr std::string_view kCheckHasNoFiles = " has no files in the archive";
inline constexpr std::string_view kCheckJournalUnreadable = "the kit's journal cannot be read: ";
// "a " + the operation ("trim", "restore") + kCheckStoppedHalfway.
inline constexpr std::string_view kCheckStoppedHalfway =
    " was stopped halfway; the next trim or restore finishes or undoes it";
inline constexpr std::string_view kCheckRunLeft = "a run was stopped halfway and left ";
inline constexpr std::string_view kCheckRunWorking =
    "a run is working on this kit; check it again when the run has finished";
inline constexpr std::string_view kCheckRestoreRefuses = "restore would refuse the most recent run record: ";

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

// Why a restore is refused. Pieces: a path or "archive"/"manifest" goes
// between them, and the reason follows a piece that ends in ": ".
inline constexpr std::string_view kNoBackups = "This kit has no backups: there is no removal to undo.";
inline constexpr std::string_view kNoRunRecord =
    "No run record was found beside the backups of this kit, so which archive and which manifest belong to the "
    "same removal is not known (backups made by hand, or by an older version).";
inline constexpr std::string_view kNewerThanRecorded =
    " is newer than the most recent recorded removal, and no run record describes it.";
inline constexpr std::string_view kCurrentCannotBeRead = "The current ";
inline constexpr std::string_view kTheBackup = "The backup ";
inline constexpr std::string_view kCannotBeReadEnd = " cannot be read: ";
inline constexpr std::string_view kOnlyOneBackup = "Only one of the two backups of the most recent removal is there: ";
inline constexpr std::string_view kIsMissing = " is missing.";
inline constexpr std::string_view kBackupsDoNotMatch = "The backups do not match: ";
inline constexpr std::string_view kIsNotThe = " is not the ";
inline constexpr std::string_view kThatRemovalKept = " that the most recent removal kept.";
inline constexpr std::string_view kChangedSinceRemoval = " has changed since the most recent removal (it is not the ";
inline constexpr std::string_view kChangedSinceRemovalEnd =
    " that the removal left), and restoring would lose that change.";

// A restore's failure: this, the step and ": " with the reason.
inline constexpr std::string_view kRestoreFailedWhile = "The restore failed while ";
// After a complete restore: one of these, the reason, then kNextCommandRemoves.
inline constexpr std::string_view kSetAsideNotRemoved = "What the restore set aside could not all be removed (";
inline constexpr std::string_view kRestoreJournalNotRemoved = "The restore's journal could not be removed (";
inline constexpr std::string_view kNextCommandRemoves = "); the next command removes it.\n";

// A clean: its steps (a path follows kCleanFileStep), what a failure names
// after kCleanFailedWhile, and its outcomes.
inline constexpr std::string_view kCleanJournalStep = "writing the journal";
inline constexpr std::string_view kCleanFileStep = "setting aside ";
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
inline constexpr std::string_view kStepCannotBeJournalled = "a step cannot be journalled: ";
inline constexpr std::string_view kNameCannotBeJournalled = "a name cannot be journalled: ";
inline constexpr std::string_view kCannotWriteJournal = "cannot write the journal ";
inline constexpr std::string_view kCannotRecordStep = "cannot record a step in the journal ";
inline constexpr std::string_view kCannotMakeNewArchive = "cannot make the new archive: ";
inline constexpr std::string_view kCannotSetNewArchiveOwner = "cannot set the new archive's owner: ";
inline constexpr std::string_view kCannotReadNewArchive = "cannot read the new archive: ";
inline constexpr std::string_view kCannotRecordRun = "cannot record the run for a later restore: ";

// A trim that stopped: kFailedAt, the stage, kFailedAtEnd and the reason.
// A trim, restore or clean that was cancelled: kCancelled, kBeforeStage or
// kDuringStage, kStageOpens, the stage and kCancelledEnd (CancelledText).
inline constexpr std::string_view kFailedAt = "Failed at \"";
inline constexpr std::string_view kFailedAtEnd = "\":\n";
inline constexpr std::string_view kCancelled = "Cancelled ";
inline constexpr std::string_view kBeforeStage = "before";
inline constexpr std::string_view kDuringStage = "during";
inline constexpr std::string_view kStageOpens = " \"";
inline constexpr std::string_view kCancelledEnd = "\".";

// A check's finding: a run record, these around the backup it names.
inline constexpr std::string_view kItsBackup = ": its backup ";
inline constexpr std::string_view kIsGone = " is gone";

// Why a run record is damaged, after kRunRecordDamaged.
inline constexpr std::string_view kRunRecordDamaged = "the run record is damaged: ";
inline constexpr std::string_view kRecordBadStart = "it does not begin as a record does";
inline constexpr std::string_view kRecordLastLineCut = "its last line is cut short";
inline constexpr std::string_view kRecordRunNumberGarbled = "its run number is garbled";
inline constexpr std::string_view kRecordBackupNameGarbled = "a backup name is garbled";
inline constexpr std::string_view kRecordRemovedGarbled = "a removed installfeature is garbled";
inline constexpr std::string_view kRecordFingerprintGarbled = "a fingerprint is garbled";
// Followed by the line's key and a closing quote.
inline constexpr std::string_view kRecordStrayLine = "it holds a line it should not: \"";
inline constexpr std::string_view kRecordAfterEnd = "something follows its end";
inline constexpr std::string_view kRecordCutShort = "it is cut short";
inline constexpr std::string_view kRecordForeignBackups = "it names backups that a run does not make";
inline constexpr std::string_view kRecordFingerprintMissing = "a fingerprint is missing";
inline constexpr std::string_view kRecordRunNumberMissing = "its run number is missing";
// After a path.
inline constexpr std::string_view kNotARunRecord = " is not a run record";

// Why a journal is damaged, after kJournalDamaged.
inline constexpr std::string_view kJournalBadStart = "it does not begin as a journal does";
inline constexpr std::string_view kJournalStepGarbled = "a step record is garbled";
inline constexpr std::string_view kJournalIdentityGarbled = "a file's identity is garbled";
inline constexpr std::string_view kJournalStrayLine = "it holds a line it should not";
inline constexpr std::string_view kJournalCutShort = "it is cut short";
inline constexpr std::string_view kJournalOutsideKit = "it names a file outside the kit";

// A selection file. kSelectionLine and kSelectionNotUtf8 go around a line
// number after the file's name; kIdNotStorable and kIdNotStorableEnd around an id.
inline constexpr std::string_view kSelectionLine = ": line ";
inline constexpr std::string_view kSelectionNotUtf8 =
    " is not UTF-8 text; a selection holds one installfeature id a line";
inline constexpr std::string_view kSelectionTooLong = " is too long for a selection of installfeature ids";
inline constexpr std::string_view kIdNotStorable = "the installfeature id \"";
inline constexpr std::string_view kIdNotStorableEnd = "\" cannot be kept in a selection file";
// Followed by a path, ": " and the reason.
inline constexpr std::string_view kCannotCreateBeside = "cannot create a file beside ";

// The recovery of a run that died: its three outcomes, and its texts.
inline constexpr std::string_view kRecovered = "recovered";
inline constexpr std::string_view kNothingToRecover = "nothing to recover";
inline constexpr std::string_view kCannotRecover = "cannot recover";
inline constexpr std::string_view kRecoveryNothingChanged =
    " Nothing was changed; the kit cannot be used until this is fixed.";
inline constexpr std::string_view kJournalUnusable =
    "An interrupted run left this kit halfway, and its journal cannot be used: ";
inline constexpr std::string_view kLeftoversNotRemovable =
    "What an interrupted run left in this kit cannot be removed: ";
inline constexpr std::string_view kJournalWithoutCommit = "its journal does not describe its commit point";
// "An interrupted " + "trim" or "restore" + the rest.
inline constexpr std::string_view kInterrupted = "An interrupted ";
inline constexpr std::string_view kLeftHalfway = " left this kit halfway";
inline constexpr std::string_view kAndItCannotBe = ", and it cannot be ";
inline constexpr std::string_view kFinished = "finished";
inline constexpr std::string_view kUndone = "undone";
inline constexpr std::string_view kUndoneInPart =
    " It was undone in part; the kit cannot be used until this is fixed, and the next command goes on.";
inline constexpr std::string_view kOfThisKitWas = " of this kit was ";
// Followed by the kit folder, then kHadCompleted or kWasUndone.
inline constexpr std::string_view kOfKit = " of ";
inline constexpr std::string_view kJournalNotRemovable = ", but its journal cannot be removed: ";
inline constexpr std::string_view kHadCompleted = " had completed; what it left to clean up was removed.";
inline constexpr std::string_view kWasUndone = " was undone; the kit is as it was before it.";
// The undo of a run: a path, then these, then "trim" or "restore", then kFoundNowhere.
inline constexpr std::string_view kNotWhatRunFound = " is not what the ";
inline constexpr std::string_view kFoundNowhere =
    " found, and what it held is nowhere in the kit (changed by hand since?)";
// Followed by a path.
inline constexpr std::string_view kCannotBringBack = "cannot bring back ";
inline constexpr std::string_view kSetAsideWithoutMark =
    "a folder named as a restore names what it sets aside holds more than files, and no mark: ";

// What a run that failed or was cancelled left, after its reason. The undo
// could not finish: followed by what is left, one path a line, then
// kNextCommandPutsBack (the journal is there) or kRestorePutsBack (the kit is
// the whole result of the run, with its backups and its run record).
inline constexpr std::string_view kNotPutBack = "The kit could not be put back completely: ";
inline constexpr std::string_view kWhatIsLeft = "Not as it was:";
inline constexpr std::string_view kPutBackJournalLeft = "The kit was put back, but its journal could not be removed: ";
inline constexpr std::string_view kNextCommandRemovesIt = "The next command that opens the kit removes it.";
inline constexpr std::string_view kNextCommandPutsBack = "The next command that opens the kit puts it back.";
inline constexpr std::string_view kRestorePutsBack =
    "The kit is as the run left it, with its backups and its run record: a restore puts it back.";

} // namespace vorlane
