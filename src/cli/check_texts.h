/*
 * Supplies the wording of a report as constant fragments, to be joined with numbers and names by
 * the code that prints it. The blanks at the start or end of a fragment are its only separators,
 * and no fragment holds a line break, so both the joining and the line ends are up to the user of
 * these texts.
 */
#pragma once

#include <string_view>

// The texts of `check`'s report. Where a count comes first, a text has its
// singular and its plural form.
namespace vorlane::cli {

inline constexpr std::string_view kCheckKit = "Kit: ";
inline constexpr std::string_view kCheckInstallfeatures = "Installfeatures: ";
inline constexpr std::string_view kCheckInManifest = " in the manifest, ";
inline constexpr std::string_view kCheckRemovable = " that can be removed";
inline constexpr std::string_view kCheckArchive = "Archive: ";
inline constexpr std::string_view kCheckArchiveNotRead = "Archive: not read (see the findings)";
// The singular goes with a count of exactly one: "1" gives "1 entry", while "0" and "3" take the
// plural below. The leading blank keeps number and word apart.
inline constexpr std::string_view kCheckEntry = " entry";
inline constexpr std::string_view kCheckEntries = " entries";
inline constexpr std::string_view kCheckChecked = " checked against their CRC-32 and sizes";
inline constexpr std::string_view kCheckDamaged = " damaged";
inline constexpr std::string_view kCheckNotVerified = " not verified";
inline constexpr std::string_view kCheckUnverifiedHeading =
    "Not verified (only their records were checked: their data is encrypted or needs a method this build lacks):";
inline constexpr std::string_view kCheckArchiveBackups = "Archive backups:";
inline constexpr std::string_view kCheckManifestBackups = "Manifest backups:";
inline constexpr std::string_view kCheckRunRecords = "Run records for restore:";
inline constexpr std::string_view kCheckNone = " none";
inline constexpr std::string_view kCheckAllWell = "All is well.";
// Followed by the count and kCheckEntry or kCheckEntries, then kCheckNotCheckedEnd.
inline constexpr std::string_view kCheckNoFindingsBut = "No findings, but the data of ";
// With a count of 2 the sentence becomes "No findings, but the data of 2 entries was not checked
// (listed above)."
inline constexpr std::string_view kCheckNotCheckedEnd = " was not checked (listed above).";
inline constexpr std::string_view kCheckFinding = " finding:";
inline constexpr std::string_view kCheckFindings = " findings:";
inline constexpr std::string_view kCheckIndent = "     ";

} // namespace vorlane::cli
