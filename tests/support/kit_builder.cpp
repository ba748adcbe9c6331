/*
 * Turns in-memory descriptions of a kit into files on disk. Recipes are built by chaining calls
 * that each return a changed copy, then rendered to manifest text, which WriteKit stores next to
 * an archive of named entries. The other route lays out a real folder tree with WriteSite and
 * packs it with ZipWithTool, so the tree has to be written first. No state is kept between calls.
 */
#include "support/kit_builder.h"

#include "support/temp_dir.h"
#include "support/zip_writer.h"
#include "sys/command_runner.h"

#include <stdexcept>
#include <utility>

namespace fs = std::filesystem;

namespace vorlane::test {
namespace {

// Single quotes and ">" pass through, since the values are written inside double quotes, where XML
// allows both. Text that already looks like a reference is escaped again, so it reads back as the
// same text.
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

// An absent value gives no text at all, while a present but empty one gives name="", so a manifest
// can hold either case. The leading space separates it from what comes before.
std::string Attribute(const char* name, const std::optional<std::string>& value)
{
    return value ? std::string(" ") + name + "=\"" + XmlEscaped(*value) + "\"" : std::string();
}

} // namespace

FeatureRecipe FeatureRecipe::Show(std::optional<std::string> value) const
{
    // The receiver stays unchanged, so one base recipe can serve several variants. Passing nullopt
    // drops the attribute, even though show starts as "true".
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
    // Repeated calls add up, and the manifest lists the requirements in call order.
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

std::string ManifestXml(const std::vector<FeatureRecipe>& features)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<install>\n";
    for (const FeatureRecipe& feature : features) {
        xml += "  <installfeature" + Attribute("id", feature.id) + Attribute("name", feature.name) +
               Attribute("show", feature.show) + Attribute("required", feature.required) + ">\n";
        xml += "    <requirements>\n";
        for (const RequirementRecipe& requirement : feature.requirements)
            xml += "      <feature id=\"" + XmlEscaped(requirement.id) + "\" version=\"1.0.0\" size=\"" +
                   XmlEscaped(requirement.size) + "\" action=\"install\"/>\n";
        xml += "    </requirements>\n  </installfeature>\n";
    }
    return xml + "</install>\n";
}

void WriteZip(const fs::path& archive, const ArchiveEntries& entries)
{
    std::vector<RawEntry> raw;
    raw.reserve(entries.size());
    // The map holds a name only once, so duplicate entry names cannot be built through this path.
    for (const auto& [name, bytes] : entries)
        raw.push_back(RawEntry::File(name, bytes));
    WriteFile(archive, BuildZip(raw));
}

void WriteKit(const fs::path& folder, const std::string& manifest, const ArchiveEntries& entries,
              const std::optional<std::string>& properties)
{
    WriteFile(folder / "deploy" / "install.xml", manifest);
    if (properties)
        WriteFile(folder / "deploy" / "install_en.properties", *properties);
    WriteZip(folder / "updateSite.zip", entries);
}

void WriteSite(const fs::path& folder, const std::vector<SiteEntry>& entries)
{
    fs::create_directories(folder);
    for (const SiteEntry& entry : entries) {
        const fs::path path = folder / entry.path;
        // A link target wins over both the content and a trailing "/". The parent is created first
        // because create_symlink makes no folders, and it throws when the path already exists.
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
    // The paths travel as $1 and $2, with "sh" filling $0, so spaces and quotes in them are not
    // parsed as shell text. Changing into the site makes entry names relative to it, and also
    // makes a relative archive path resolve from there.
    const CommandResult packed =
        RunCommand({"/bin/sh", "-c", "cd \"$1\" && zip -r -q -y \"$2\" .", "sh", site.string(), archive.string()});
    if (!packed.Succeeded())
        throw std::runtime_error("zip failed: " + packed.errorOutput);
}

} // namespace vorlane::test
