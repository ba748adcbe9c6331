#pragma once

#include "engine/stage_observer.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vorlane::test {

// One file, folder (path ending in "/") or link of an update site.
struct SiteEntry {
    std::string path;
    std::string content;
    std::string linkTarget; // non-empty: a symbolic link to this
};

// One installfeature element of a test manifest.
struct ManifestFeature {
    std::string id;
    std::string name;
    std::vector<std::string> requirements;
    bool show = true;
    bool required = false;
};

std::string ManifestText(const std::vector<ManifestFeature>& features);

// Packs the site folder with the real zip tool, links kept as links.
void ZipWithTool(const std::filesystem::path& site, const std::filesystem::path& archive);

// Writes the entries below folder.
void WriteSite(const std::filesystem::path& folder, const std::vector<SiteEntry>& entries);

// The entry names of an archive, sorted (libzip).
std::vector<std::string> ArchiveNames(const std::filesystem::path& archive);

// True when the archive entry is stored as a symbolic link to target.
bool ArchiveHoldsLink(const std::filesystem::path& archive, const std::string& name, const std::string& target);

// Every entry below a folder (links not followed): type, permission bits and
// bytes (or link target), so two snapshots differ when anything changed.
using TreeSnapshot = std::map<std::string, std::string>;
TreeSnapshot SnapshotTree(const std::filesystem::path& folder);

// Records the status texts of a run.
class RecordingObserver : public StageObserver {
public:
    void AdvanceStage(const std::string& statusText) override { texts.push_back(statusText); }
    std::vector<std::string> texts;
};

} // namespace vorlane::test
