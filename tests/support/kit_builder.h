#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace vorlane::test {

// The one way tests build a kit: a manifest from installfeature recipes and an
// archive from named entries (written by BuildZip), or a site packed by the
// zip tool where a test needs what a real writer makes.

// Further attributes of an element, written in this order after its own.
using Attributes = std::vector<std::pair<std::string, std::string>>;

// One feature element of an installfeature's requirements; an absent
// optional is an absent attribute.
struct RequirementRecipe {
    std::string id;
    std::string size = "1"; // kilobytes, as the attribute text
    std::optional<std::string> version = "1.0.0";
    std::optional<std::string> action = "install";
    Attributes more = {};
};

// One installfeature element; an absent optional is an absent attribute.
struct FeatureRecipe {
    std::optional<std::string> id;
    std::optional<std::string> name;
    std::optional<std::string> show = "true";
    std::optional<std::string> required;
    std::vector<RequirementRecipe> requirements;
    Attributes more = {};

    FeatureRecipe Show(std::optional<std::string> value) const;
    FeatureRecipe Required(std::optional<std::string> value) const;
    FeatureRecipe Requires(std::string requirementId, std::string kilobytes = "1") const;
};

// A shown installfeature with this id and name attribute.
FeatureRecipe Feature(std::optional<std::string> id, std::optional<std::string> name);

// deploy/install.xml text with the installfeatures in this order, and these
// attributes on its install element; attribute values are escaped, so any
// text stands for itself.
std::string ManifestXml(const std::vector<FeatureRecipe>& features, const Attributes& installAttributes = {});

// The same text written to file, with count installfeatures each made by
// recipe(index) only as it is written: a manifest too large to hold as recipes.
void WriteManifest(const std::filesystem::path& file, std::size_t count,
                   const std::function<FeatureRecipe(std::size_t)>& recipe, const Attributes& installAttributes = {});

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

// Text that deflate packs to about half, as it packs the class files and
// jars of an update site: words of a fixed vocabulary drawn with a skewed
// distribution, and numbers; the same texts in the same order every time.
class SiteText {
public:
    SiteText();
    std::string Make(std::size_t bytes);

private:
    std::mt19937 m_random;
    std::vector<std::string> m_words;
};

// A kit generated to measure on, written by WriteGeneratedKit: its
// update-site features are "org.bench.f" and a four-digit number, each a
// feature jar and a plug-in folder with lib/ and META-INF/ folders and 16
// files, every file of SiteText; its installfeatures "Bench.Part" and a
// four-digit number, each of ten update-site features in turn.
struct GeneratedKit {
    std::vector<std::string> installFeatureIds;
    std::size_t entries = 0; // the archive's, folders included
    std::size_t folders = 0;
    std::uint64_t bytes = 0; // of the files, uncompressed
};

// Writes the kit of siteFeatures update-site features of files of fileBytes
// each into folder: updateSite.zip, packed by the zip tool from a site made
// beside folder and removed again, and deploy/install.xml.
GeneratedKit WriteGeneratedKit(const std::filesystem::path& folder, int siteFeatures, std::size_t fileBytes);

// Writes bytes random bytes to file (the seed gives the same ones again), a
// megabyte at a time: a file of any size that no compression shrinks.
void WriteRandomFile(const std::filesystem::path& file, std::uint64_t bytes, unsigned seed);

} // namespace vorlane::test
