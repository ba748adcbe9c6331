#pragma once

#include "manifest/kit.h"
#include "sys/status.h"
#include "sys/strings.h"
#include "zip/zip_verify.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorlane {

// What a check of a kit found: it reads the manifest and the archive, checks
// every entry's records and data as a trim would, and every installfeature's
// requirements against the archive's files, and lists what earlier runs left
// and whether a restore would take their record. It changes nothing.
struct KitCheck {
    NarrowString kitFolder;
    std::size_t installFeatures = 0;           // in the manifest
    std::vector<ListedFeature> selectable;     // what list and trim offer
    bool archiveRead = false;                  // its directory was read, so the counts below hold
    std::uint64_t entries = 0;                 // of the archive
    std::uint64_t entriesChecked = 0;          // whose records and data were checked, damaged ones too
    std::uint64_t entriesDamaged = 0;          // of those, the ones found damaged: each is a finding
    std::vector<UnverifiedEntry> unverified;   // whose data this build cannot check: only their records were
    std::vector<NarrowString> archiveBackups;  // "Copy of updateSite.zip" and older, in the kit folder
    std::vector<NarrowString> manifestBackups; // in its deploy folder
    std::vector<NarrowString> runRecords;      // records that a restore can use
    std::vector<NarrowString> interrupted;     // files that a run left when it was stopped halfway
    bool runWorking = false;                   // another run holds the kit's lock: what it has made is its own
    // What is wrong, one line each: a damaged entry or archive, a requirement
    // without files, an unreadable run record, a record that a restore would
    // refuse, an interrupted run, a run working on the kit. Empty: all is well,
    // apart from what is unverified.
    std::vector<std::string> findings;
};

// Checks the kit at location (its folder, or any file in it, as a front end
// resolved it). A kit that cannot be loaded is the failure; everything
// else is a finding. threads: for the archive's check, 0 for one per core.
Result<KitCheck> CheckKit(const NarrowString& location, unsigned threads = 0,
                          NarrowString language = NarrowString(kDefaultLanguage));

} // namespace vorlane
