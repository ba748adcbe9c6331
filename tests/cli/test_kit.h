#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vorlane::test {

struct RequirementSpec {
    std::string id;
    std::string size = "1"; // kilobytes, as the attribute text
};

// One installfeature element; an absent optional is an absent attribute.
struct FeatureSpec {
    std::optional<std::string> id;
    std::optional<std::string> name;
    std::optional<std::string> show = "true";
    std::optional<std::string> required;
    std::vector<RequirementSpec> requirements;

    FeatureSpec Show(std::optional<std::string> value) const;
    FeatureSpec Required(std::optional<std::string> value) const;
    FeatureSpec Requires(std::string requirementId, std::string kilobytes = "1") const;
};

// A shown installfeature with this id and name attribute.
FeatureSpec Feature(std::optional<std::string> id, std::optional<std::string> name);

// deploy/install.xml text with the installfeatures in this order.
std::string ManifestXml(const std::vector<FeatureSpec>& features);

// Archive entries by name; a name ending in "/" is a folder entry.
using ArchiveEntries = std::map<std::string, std::string>;

// Writes a zip archive (libzip) holding the entries.
void WriteZip(const std::filesystem::path& archive, const ArchiveEntries& entries);

// A kit in folder: updateSite.zip with the entries and deploy/install.xml,
// plus deploy/install_en.properties when properties is given.
void WriteKit(const std::filesystem::path& folder, const std::string& manifest, const ArchiveEntries& entries,
              const std::optional<std::string>& properties = std::nullopt);

// Every file below folder (relative path to bytes), to tell whether a kit
// changed at all.
std::map<std::string, std::string> FolderSnapshot(const std::filesystem::path& folder);

// Entry names of an archive as `unzip -Z1` lists them.
// The lines of a text, without their line breaks.
std::vector<std::string> LinesOf(const std::string& text);

std::vector<std::string> UnzipListing(const std::filesystem::path& archive);

// Uncompressed size of each entry of an archive (libzip).
std::map<std::string, std::uint64_t> EntrySizes(const std::filesystem::path& archive);

// A test name made of a case's description: its words, capitalised and joined.
std::string CaseName(const std::string& description);

// Names parameterised tests after the description field of their case.
struct DescribedCase {
    template <typename Info>
    std::string operator()(const Info& info) const
    {
        return CaseName(info.param.description);
    }
};

} // namespace vorlane::test
