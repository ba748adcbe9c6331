#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vorlane::test {

// The one way tests build a kit: a manifest from installfeature recipes and an
// archive from named entries (written by BuildZip), or a site packed by the
// zip tool where a test needs what a real writer makes.

struct RequirementRecipe {
    std::string id;
    std::string size = "1"; // kilobytes, as the attribute text
};

// One installfeature element; an absent optional is an absent attribute.
struct FeatureRecipe {
    std::optional<std::string> id;
    std::optional<std::string> name;
    std::optional<std::string> show = "true";
    std::optional<std::string> required;
    std::vector<RequirementRecipe> requirements;

    FeatureRecipe Show(std::optional<std::string> value) const;
    FeatureRecipe Required(std::optional<std::string> value) const;
    FeatureRecipe Requires(std::string requirementId, std::string kilobytes = "1") const;
};

// A shown installfeature with this id and name attribute.
FeatureRecipe Feature(std::optional<std::string> id, std::optional<std::string> name);

// deploy/install.xml text with the installfeatures in this order; attribute
// values are escaped, so any text stands for itself.
std::string ManifestXml(const std::vector<FeatureRecipe>& features);

// Archive entries by name; a name ending in "/" is a folder entry.
using ArchiveEntries = std::map<std::string, std::string>;

// Writes a zip archive holding the entries, stored, in name order.
void WriteZip(const std::filesystem::path& archive, const ArchiveEntries& entries);

// A kit in folder: updateSite.zip with the entries and deploy/install.xml,
// plus deploy/install_en.properties when properties is given.
void WriteKit(const std::filesystem::path& folder, const std::string& manifest, const ArchiveEntries& entries,
              const std::optional<std::string>& properties = std::nullopt);

// One file, folder (path ending in "/") or link of an update site.
struct SiteEntry {
    std::string path;
    std::string content;
    std::string linkTarget; // non-empty: a symbolic link to this
};

// Writes the entries below folder.
void WriteSite(const std::filesystem::path& folder, const std::vector<SiteEntry>& entries);

// Packs the site folder with the real zip tool, links kept as links.
void ZipWithTool(const std::filesystem::path& site, const std::filesystem::path& archive);

} // namespace vorlane::test
