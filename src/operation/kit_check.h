#pragma once

#include "manifest/kit.h"
#include "sys/status.h"
#include "sys/strings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorlane {

// What a check of a kit found: it reads the manifest and the archive, checks
// every entry's records and data as a trim would, and every installfeature's
// requirements against the archive's files, and lists what earlier runs left.
// It changes nothing.
struct KitCheck {
    NarrowString kitFolder;
    std::size_t installFeatures = 0;           // in the manifest
    std::vector<ListedFeature> selectable;     // what list and trim offer
    std::uint64_t entries = 0;                 // of the archive
    std::uint64_t entriesChecked = 0;          // whose data was checked against CRC-32 and sizes
    std::vector<std::string> recordsOnly;      // entries whose data this build cannot check: "name (method)"
    std::vector<NarrowString> archiveBackups;  // "Copy of updateSite.zip" and older, in the kit folder
    std::vector<NarrowString> manifestBackups; // in its deploy folder
    std::vector<NarrowString> runRecords;      // records that a restore can use
    std::vector<NarrowString> interrupted;     // files that a run left when it was stopped halfway
    // What is wrong, one line each: a damaged archive, a requirement without
    // files, an unreadable run record, an interrupted run. Empty: all is well.
    std::vector<std::string> findings;
};

// Checks the kit at location (its folder, or any file in it, as a front end
// resolved it). A kit that cannot be loaded is the failure; everything
// else is a finding. threads: for the archive's check, 0 for one per core.
Result<KitCheck> CheckKit(const NarrowString& location, unsigned threads = 0,
                          NarrowString language = NarrowString(kDefaultLanguage));

} // namespace vorlane
