#pragma once

#include "manifest/xml_document.h"
#include "sys/status.h"
#include "sys/strings.h"

#include <string_view>
#include <vector>

namespace vorlane {

class StageObserver;

inline constexpr std::string_view kDeterminingStatus = "Determining features to deleted.";
inline constexpr std::string_view kExpandingStatus = "Expanding updateSite.zip to temporary location";
inline constexpr std::string_view kRenamingStatus = "Renaming updateSite.zip to preserve original file";
inline constexpr std::string_view kDeletingStatus = "Deleting feature files from temporary location.";
inline constexpr std::string_view kCreatingStatus = "Creating new updateSite.zip file.";
inline constexpr std::string_view kCopyingStatus = "Copying install manifest to preserve original.";
inline constexpr std::string_view kModifyingStatus = "Modifying install manifest to remove features.";
inline constexpr std::string_view kCleaningStatus = "Cleaning up temporary area.";
inline constexpr std::string_view kCompleteStatus = "Processing to remove features COMPLETE.";
inline constexpr std::string_view kNoTempDirMessage = "Unable to locate temporary directory - unable to continue";

// A run's private area in the temporary folder: this and a unique ending.
inline constexpr std::string_view kAreaPrefix = "vorlane-";
inline constexpr std::string_view kWorkFolderName = "{6D726D3C_9BC0_471B_B223_DFF5C7472BB8}";

// Everything one removal run works on. Paths are absolute.
struct TrimRequest {
    NarrowString archivePath;  // the kit's updateSite.zip
    NarrowString manifestPath; // the kit's deploy/install.xml
    const XmlDocument* document = nullptr; // the loaded manifest; never changed here
    std::vector<WideString> selectedIds;
    std::vector<WideString> deletePrefixes;
    NarrowString zipTool;
    NarrowString unzipTool;
    NarrowString shell;       // runs the scripts
    NarrowString privateArea; // made and locked for this run, with a trailing separator; removed by the run
    NarrowString workDir;     // inside privateArea, with a trailing separator
};

struct TrimOutcome {
    Status status = Status::Ok();
    XmlDocument editedManifest; // the saved manifest after a complete run
};

// Carries out the stages of a removal run. Either every stage succeeds, or
// the kit is put back as it was; the private area is removed in both cases.
TrimOutcome RunTrim(const TrimRequest& request, StageObserver& observer);

} // namespace vorlane
