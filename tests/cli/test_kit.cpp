#include "cli/test_kit.h"

#include "cli/cli_process.h"
#include "support/temp_dir.h"

#include <zip.h>

#include <memory>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace vorlane::test {

namespace {

std::string Attribute(const char* name, const std::optional<std::string>& value)
{
    return value ? std::string(" ") + name + "=\"" + *value + "\"" : std::string();
}

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

} // namespace

FeatureSpec FeatureSpec::Show(std::optional<std::string> value) const
{
    FeatureSpec copy = *this;
    copy.show = std::move(value);
    return copy;
}

FeatureSpec FeatureSpec::Required(std::optional<std::string> value) const
{
    FeatureSpec copy = *this;
    copy.required = std::move(value);
    return copy;
}

FeatureSpec FeatureSpec::Requires(std::string requirementId, std::string kilobytes) const
{
    FeatureSpec copy = *this;
    copy.requirements.push_back(RequirementSpec{std::move(requirementId), std::move(kilobytes)});
    return copy;
}

FeatureSpec Feature(std::optional<std::string> id, std::optional<std::string> name)
{
    FeatureSpec feature;
    feature.id = std::move(id);
    feature.name = std::move(name);
    return feature;
}

std::string ManifestXml(const std::vector<FeatureSpec>& features)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<install>\n";
    for (const FeatureSpec& feature : features) {
        xml += "  <installfeature" + Attribute("id", feature.id) + Attribute("name", feature.name) +
               Attribute("show", feature.show) + Attribute("required", feature.required) + ">\n";
        xml += "    <requirements>\n";
        for (const RequirementSpec& requirement : feature.requirements)
            xml += "      <feature id=\"" + requirement.id + "\" version=\"1.0.0\" size=\"" + requirement.size +
                   "\" action=\"install\"/>\n";
        xml += "    </requirements>\n  </installfeature>\n";
    }
    return xml + "</install>\n";
}

void WriteZip(const fs::path& archive, const ArchiveEntries& entries)
{
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!zip)
        throw std::runtime_error("cannot create " + archive.string());
    for (const auto& [name, bytes] : entries) {
        if (!name.empty() && name.back() == '/') {
            if (zip_dir_add(zip.get(), name.c_str(), ZIP_FL_ENC_UTF_8) < 0)
                throw std::runtime_error("cannot add folder " + name);
            continue;
        }
        zip_source_t* source = zip_source_buffer(zip.get(), bytes.data(), bytes.size(), 0);
        if (!source || zip_file_add(zip.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            throw std::runtime_error("cannot add " + name);
        }
    }
    if (zip_close(zip.get()) != 0)
        throw std::runtime_error("cannot write " + archive.string());
    (void)zip.release();
}

void WriteKit(const fs::path& folder, const std::string& manifest, const ArchiveEntries& entries,
              const std::optional<std::string>& properties)
{
    WriteFile(folder / "deploy" / "install.xml", manifest);
    if (properties)
        WriteFile(folder / "deploy" / "install_en.properties", *properties);
    WriteZip(folder / "updateSite.zip", entries);
}

std::map<std::string, std::string> FolderSnapshot(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(entry.path(), folder).string();
        files[relative] = entry.is_directory() ? std::string("<folder>") : ReadFile(entry.path());
    }
    return files;
}

std::string CaseName(const std::string& description)
{
    std::string name;
    bool wordStart = true;
    for (const char c : description) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) {
            wordStart = true;
            continue;
        }
        name += wordStart && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        wordStart = false;
    }
    return name;
}

std::vector<std::string> UnzipListing(const fs::path& archive)
{
    const ProgramRun run = RunProgram({"/usr/bin/unzip", "-Z1", archive.string()});
    if (run.exitStatus != 0)
        throw std::runtime_error("unzip -Z1 failed: " + run.err);
    return LinesOf(run.out);
}

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

std::map<std::string, std::uint64_t> EntrySizes(const fs::path& archive)
{
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open(archive.c_str(), ZIP_RDONLY, &error));
    if (!zip)
        throw std::runtime_error("cannot open " + archive.string());
    std::map<std::string, std::uint64_t> sizes;
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(i), 0, &stat) == 0)
            sizes[stat.name] = stat.size;
    }
    return sizes;
}

} // namespace vorlane::test
