/*
 * Holds the window's wording as inline constants, so that the files including it share one
 * definition of each text. Some texts are complete, some are pieces to be joined, and some are
 * templates with the numbered markers of QString::arg. In the pieces, the leading or trailing
 * spaces, commas and line breaks are part of the layout: changing one shifts the text joined to
 * it. In the templates, the marker numbers fix which argument goes where, whatever order a
 * sentence puts them in.
 */
#pragma once

#include <QString>

// The texts of the window that the user sees, spelled once.
namespace vorlane::app {

inline const QString kChooseKitFirst = QStringLiteral("Choose a kit first.");
inline const QString kNothingSelected = QStringLiteral("Select the installfeatures to remove first.");
inline const QString kNothingTyped =
    QStringLiteral("Type the kit folder, or any file in it, into the location field, or choose the kit with \"...\".");
inline const QString kLastKitOffered =
    QStringLiteral("Press Enter in the location field to load the kit used last time.");
// Ends in a space because the folder name is to follow on the same line, as the failure's reason
// does in the next text.
inline const QString kNoSuchFolder = QStringLiteral("No such folder: ");
inline const QString kChoiceFailed = QStringLiteral("Choosing the kit failed: ");
inline const QString kQuitDuringRun =
    QStringLiteral("The kit is being changed. Stop the run, put the kit back as it was and quit?");
// Begins with a blank line so that the question stands as its own paragraph below the message it
// is appended to.
inline const QString kOfferReload = QStringLiteral("\n\nLoad the kit again now?");
inline const QString kRestoringStatus = QStringLiteral("Restoring the kit from its backups...");
inline const QString kRestoringStep = QStringLiteral("Restoring the kit from its backups: %1...");
inline const QString kRestoredStatus = QStringLiteral("The kit was restored from its backups.");
inline const QString kCancellingStatus = QStringLiteral("Cancelling: putting the kit back as it was...");
inline const QString kCancelledStatus = QStringLiteral("Cancelled: the kit was put back as it was.");
inline const QString kCheckingStatus = QStringLiteral("Checking the kit...");
inline const QString kNoFileManager = QStringLiteral("No file manager could be started to show the folder\n     %1");
inline const QString kNothingChosenNote =
    QStringLiteral("Choose installfeatures in the list to see what leaves the kit.");
inline const QString kNoKitNote = QStringLiteral("Choose a kit to see what a removal would take out of it.");
// Ends in a line break, so the reason starts on its own line; the text for the box also indents it
// by five spaces.
inline const QString kArchiveUnreadableNote = QStringLiteral("The kit's archive cannot be read:\n");
inline const QString kArchiveUnreadable =
    QStringLiteral("The kit's archive cannot be read, so nothing can be removed from it:\n     ");
inline const QString kNothingWasChanged = QStringLiteral("\n\nNothing was changed.");
// %1 is what was typed and %2 the loaded folder. Chained arg calls would also search the first
// folder's name for markers, so a name containing "%2" calls for passing both in one call.
inline const QString kLocationMismatch =
    QStringLiteral("The location field names another folder than the kit that is loaded:\n"
                   "     Location field: %1\n     Loaded kit: %2\n\n"
                   "Press Enter in the location field to load the folder it names, or put the loaded "
                   "kit's folder back into the field. Nothing was changed.");
// The markers are, in order, the kit folder, the archive backup and the manifest backup.
inline const QString kTrimReport =
    QStringLiteral("The installfeatures were removed from the kit in\n     %1\n\n"
                   "Previous archive kept as\n     %2\nPrevious manifest kept as\n     %3");
// The leading space separates this from the status sentence it follows.
inline const QString kBackupsStatus = QStringLiteral(" Backups: ");
inline const QString kSelectionSaved = QStringLiteral("Selection of %1 saved to %2");
// %2 counts the features found and %3 those in the file: with five in the file and two not
// offered, it reads "3 of 5", and the next text heads the list of those two.
inline const QString kSelectionLoaded =
    QStringLiteral("Selection loaded from %1: %2 of %3 installfeatures are in this kit.");
inline const QString kSelectionNotOffered =
    QStringLiteral("These installfeatures of the selection file are not offered by this kit, so they were not "
                   "selected:\n");
inline const QString kCheckFailedStatus = QStringLiteral("The kit could not be checked.");
inline const QString kCheckFeatures = QStringLiteral("%1 installfeatures in the manifest, %2 of them offered.\n");
// Has no line break, because the damaged and not verified parts continue the line with their own
// commas: "Archive: 120 entries, 118 checked, 1 damaged, 1 not verified". The text for an archive
// that was not read replaces the whole line and so ends it itself.
inline const QString kCheckArchive = QStringLiteral("Archive: %1 entries, %2 checked");
inline const QString kCheckDamaged = QStringLiteral(", %1 damaged");
inline const QString kCheckNotVerified = QStringLiteral(", %1 not verified");
inline const QString kCheckArchiveNotRead = QStringLiteral("Archive: not read (see what is wrong below).\n");
inline const QString kCheckUnverified = QStringLiteral("Only the records of these entries could be checked:\n");
inline const QString kCheckBackups =
    QStringLiteral("Backups: %1 of the archive, %2 of the manifest; %3 run records for a restore.\n");
inline const QString kCheckClean = QStringLiteral("\nNothing is wrong with the kit.");
inline const QString kCheckFindings = QStringLiteral("\nWhat is wrong:\n");
inline const QString kCheckCleanStatus = QStringLiteral("The kit was checked: nothing is wrong with it.");
// A single finding has its own text, since the template below would give "1 findings".
inline const QString kCheckOneFinding = QStringLiteral("The kit was checked: 1 finding.");
inline const QString kCheckFindingsStatus = QStringLiteral("The kit was checked: %1 findings.");

// %1 is the new folder and %2 the source kit; swapped, the message would call the wrong one
// unchanged.
inline const QString kOutputDone = QStringLiteral("The trimmed kit was written to\n     %1\n\nThe kit in\n     %2\nis "
                                                  "as it was.");
inline const QString kOutputDoneStatus = QStringLiteral("The trimmed kit was written to %1");
inline const QString kNothingToClean = QStringLiteral("The kit has no backups or run records to remove.");
inline const QString kCleanQuestion =
    QStringLiteral("Remove these backups and run records from the kit? Afterwards no removal can be restored.\n");
// %1 takes the readable size and %2 the exact byte count.
inline const QString kCleanFrees = QStringLiteral("\nThis frees %1 (%2 bytes).");
inline const QString kCleaningStatus = QStringLiteral("Removing the backups and run records...");
inline const QString kCleanedStatus = QStringLiteral("Removed %1 backups and run records, freeing %2.");

} // namespace vorlane::app
