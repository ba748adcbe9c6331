/*
 * Builds test input on disk: manifest XML, zip archives, trees of files and links, and files of
 * random bytes. Both manifest writers share the same head, feature and tail helpers, so text built
 * in memory and text streamed to a file agree. Archives come either from named entries through
 * BuildZip or from a site folder packed by the zip command. WriteGeneratedKit joins these parts:
 * it fills a temporary site, writes the manifest, packs the site and then removes it.
 */
#include "support/kit_builder.h"

#include "support/temp_dir.h"
#include "support/zip_writer.h"
#include "sys/command_runner.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

// Makes text fit between double quotes, so single quotes and > stay as they are. Going through the
// input once keeps the & of an added reference from being escaped again.
std::string XmlEscaped(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        // Line breaks and tabs survive in an attribute only as references.
        case '\t':
            escaped += "&#9;";
            break;
        case '\n':
            escaped += "&#10;";
            break;
        case '\r':
            escaped += "&#13;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Tells absent from empty: nullopt gives no text at all, while an empty string gives the attribute
// with an empty value.
std::string Attribute(const char* name, const std::optional<std::string>& value)
{
    return value ? std::string(" ") + name + "=\"" + XmlEscaped(*value) + "\"" : std::string();
}

std::string AttributesText(const Attributes& attributes)
{
    std::string text;
    for (const auto& [name, value] : attributes)
        text += " " + name + "=\"" + XmlEscaped(value) + "\"";
    return text;
}

std::string ManifestHead(const Attributes& installAttributes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<install" + AttributesText(installAttributes) + ">\n";
}

constexpr const char* kManifestTail = "</install>\n";

std::string InstallFeatureXml(const FeatureRecipe& feature)
{
    std::string xml = "  <installfeature" + Attribute("id", feature.id) + Attribute("name", feature.name) +
                      Attribute("show", feature.show) + Attribute("required", feature.required) +
                      AttributesText(feature.more) + ">\n";
    xml += "    <requirements>\n";
    for (const RequirementRecipe& requirement : feature.requirements)
        xml += "      <feature" + Attribute("id", requirement.id) + Attribute("version", requirement.version) +
               Attribute("size", requirement.size) + Attribute("action", requirement.action) +
               AttributesText(requirement.more) + "/>\n";
    return xml + "    </requirements>\n  </installfeature>\n";
}

// Four digits, as the generated kits number their features.
std::string Number(int index)
{
    // 7 becomes 0007, while 12345 keeps its five digits.
    std::string digits = std::to_string(index);
    return digits.size() < 4 ? std::string(4 - digits.size(), '0') + digits : digits;
}

} // namespace

FeatureRecipe FeatureRecipe::Show(std::optional<std::string> value) const
{
    FeatureRecipe copy = *this;
    copy.show = std::move(value);
    return copy;
}

FeatureRecipe FeatureRecipe::Required(std::optional<std::string> value) const
{
    FeatureRecipe copy = *this;
    copy.required = std::move(value);
    return copy;
}

FeatureRecipe FeatureRecipe::Requires(std::string requirementId, std::string kilobytes) const
{
    FeatureRecipe copy = *this;
    // The braces fill id and size by position, so the member order of RequirementRecipe matters
    // here; version and action keep their defaults.
    copy.requirements.push_back(RequirementRecipe{std::move(requirementId), std::move(kilobytes)});
    return copy;
}

FeatureRecipe Feature(std::optional<std::string> id, std::optional<std::string> name)
{
    FeatureRecipe feature;
    feature.id = std::move(id);
    feature.name = std::move(name);
    return feature;
}

std::string ManifestXml(const std::vector<FeatureRecipe>& features, const Attributes& installAttributes)
{
    std::string xml = ManifestHead(installAttributes);
    for (const FeatureRecipe& feature : features)
        xml += InstallFeatureXml(feature);
    return xml + kManifestTail;
}

void WriteManifest(const fs::path& file, std::size_t count, const std::function<FeatureRecipe(std::size_t)>& recipe,
                   const Attributes& installAttributes)
{
    if (file.has_parent_path())
        fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << ManifestHead(installAttributes);
    for (std::size_t i = 0; i < count; ++i)
        out << InstallFeatureXml(recipe(i));
    out << kManifestTail;
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

void WriteZip(const fs::path& archive, const ArchiveEntries& entries)
{
    std::vector<RawEntry> raw;
    raw.reserve(entries.size());
    for (const auto& [name, bytes] : entries)
        raw.push_back(RawEntry::File(name, bytes));
    WriteFile(archive, BuildZip(raw));
}

void WriteKit(const fs::path& folder, const std::string& manifest, const ArchiveEntries& entries,
              const std::optional<std::string>& properties)
{
    WriteFile(folder / "deploy" / "install.xml", manifest);
    // Presence decides, not length: an empty string still writes an empty file.
    if (properties)
        WriteFile(folder / "deploy" / "install_en.properties", *properties);
    WriteZip(folder / "updateSite.zip", entries);
}

void WriteSite(const fs::path& folder, const std::vector<SiteEntry>& entries)
{
    fs::create_directories(folder);
    for (const SiteEntry& entry : entries) {
        const fs::path path = folder / entry.path;
        if (!entry.linkTarget.empty()) {
            fs::create_directories(path.parent_path());
            fs::create_symlink(entry.linkTarget, path);
        } else if (!entry.path.empty() && entry.path.back() == '/') {
            fs::create_directories(path);
        } else {
            WriteFile(path, entry.content);
        }
    }
}

void ZipWithTool(const fs::path& site, const fs::path& archive)
{
    // The paths arrive as $1 and $2, so the shell does not parse spaces or quotes in them; the
    // extra sh fills $0. The cd makes entry names relative to the site, but a relative archive
    // path would then start there too, so archive needs to be absolute.
    const CommandResult packed =
        RunCommand({"/bin/sh", "-c", "cd \"$1\" && zip -r -q -y \"$2\" .", "sh", site.string(), archive.string()});
    if (!packed.Succeeded())
        throw std::runtime_error("zip failed: " + packed.errorOutput);
}

SiteText::SiteText() : m_random(42)
{
    std::uniform_int_distribution<int> length(3, 10);
    std::uniform_int_distribution<int> letter('a', 'z');
    for (int i = 0; i < 4000; ++i) {
        std::string word(static_cast<std::size_t>(length(m_random)), ' ');
        for (char& c : word)
            c = static_cast<char>(letter(m_random));
        m_words.push_back(word);
    }
}

std::string SiteText::Make(std::size_t bytes)
{
    std::string text;
    // Room for the overshoot: the last round starts at bytes - 1 at most and adds up to 10
    // letters, a space, 5 digits and a line break, 17 in all, so the text ends at bytes + 16 at
    // most before the cut below.
    text.reserve(bytes + 16);
    // Draws average 499, so words early in the vocabulary come up far more often; the modulo
    // brings the rare draws of 4000 or more back into range.
    std::geometric_distribution<std::size_t> pick(0.002);
    std::uniform_int_distribution<int> number(0, 99999);
    while (text.size() < bytes) {
        text += m_words[pick(m_random) % m_words.size()];
        text += (text.size() % 7 == 0) ? " " + std::to_string(number(m_random)) + "\n" : " ";
    }
    text.resize(bytes);
    return text;
}

GeneratedKit WriteGeneratedKit(const fs::path& folder, int siteFeatures, std::size_t fileBytes)
{
    GeneratedKit kit;
    const fs::path site = folder.parent_path() / (folder.filename().string() + ".site");
    fs::create_directories(site / "features");
    fs::create_directories(site / "plugins");
    kit.folders = 2;
    SiteText text;
    for (int f = 0; f < siteFeatures; ++f) {
        const std::string id = "org.bench.f" + Number(f);
        WriteFile(site / "features" / (id + ".feature_1.0.jar"), text.Make(fileBytes));
        const fs::path plugin = site / "plugins" / (id + ".plugin_1.0");
        for (int i = 0; i < 16; ++i) {
            // Parts 0 to 7 go to lib, 8 and 9 to META-INF, and 10 to 15 directly into the plug-in
            // folder.
            const std::string sub = i < 8 ? "lib/" : (i < 10 ? "META-INF/" : "");
            WriteFile(plugin / (sub + "part" + std::to_string(i) + ".class"), text.Make(fileBytes));
        }
        // Three folders are the plug-in's own, lib and META-INF; 17 files are the jar and the 16
        // parts.
        kit.folders += 3;
        kit.entries += 17;
        kit.bytes += 17 * fileBytes;
    }
    // With 10 site features, 2 + 30 = 32 folders and 170 files give 202 entries. The site root is
    // not counted.
    kit.entries += kit.folders;

    std::vector<FeatureRecipe> features;
    // 25 site features give two installfeatures, covering 0 to 19; 7 give one that requires all
    // seven, and 0 give one without requirements.
    for (int i = 0; i < std::max(1, siteFeatures / 10); ++i) {
        FeatureRecipe feature = Feature("Bench.Part" + Number(i), "Part " + Number(i));
        // The explicit nullopt leaves version and action out of the element, where the recipe's
        // defaults would write them.
        for (int r = 0; r < 10 && i * 10 + r < siteFeatures; ++r)
            feature.requirements.push_back({.id = "org.bench.f" + Number(i * 10 + r) + ".feature",
                                            .size = "187",
                                            .version = std::nullopt,
                                            .action = std::nullopt});
        // The id is copied before the move below takes feature's contents.
        kit.installFeatureIds.push_back(*feature.id);
        features.push_back(std::move(feature));
    }
    // Comes before packing because WriteFile also creates folder, which has to exist when zip
    // writes its output there.
    WriteFile(folder / "deploy" / "install.xml", ManifestXml(features));
    ZipWithTool(site, folder / "updateSite.zip");
    fs::remove_all(site);
    return kit;
}

void WriteRandomFile(const fs::path& file, std::uint64_t bytes, unsigned seed)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::mt19937_64 random(seed);
    std::vector<std::uint64_t> block((std::size_t{1} << 20) / sizeof(std::uint64_t));
    // A failed open skips the loop and leads to the throw below; the parent folder is not created
    // here, so it must exist. Zero bytes give an empty file.
    for (std::uint64_t left = bytes; left > 0 && out;) {
        for (std::uint64_t& word : block)
            word = random();
        // The last write may take only part of a block: 1048577 bytes go out as 1048576 and then
        // 1.
        const std::uint64_t size = std::min<std::uint64_t>(left, block.size() * sizeof(std::uint64_t));
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(size));
        left -= size;
    }
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

} // namespace vorlane::test
