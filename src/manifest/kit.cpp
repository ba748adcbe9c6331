#include "manifest/kit.h"

#include "manifest/install_feature_reader.h"
#include "manifest/manifest_texts.h"
#include "sys/file_ops.h"

#include <utility>

namespace vorlane {

namespace {

NarrowString ManifestTextOf(const NarrowString& location) { return location + NarrowString(kManifestName); }
NarrowString ArchiveTextOf(const NarrowString& location) { return location + NarrowString(kArchiveName); }

// A kit file that is there but cannot be used: what, where, and why.
Status Unloadable(std::string_view what, const NarrowString& path, const Status& why)
{
    return Status::Failure(std::string(what) + path + "\n     " + why.message() + "\n\n" + std::string(kChooseAgain));
}

} // namespace

Result<NarrowString> KitLocationOf(const NarrowString& chosenPath)
{
    const Result<bool> isFolder = FolderAt(chosenPath);
    if (!isFolder)
        return isFolder.status();
    NarrowString folder;
    if (*isFolder) {
        folder = chosenPath;
        if (folder.back() != '/')
            folder += '/';
    } else {
        const auto slash = chosenPath.rfind('/');
        folder = slash == NarrowString::npos ? chosenPath : chosenPath.substr(0, slash + 1);
    }

    // The manifest lives in the kit's deploy folder, so a file chosen there
    // (install.xml above all) or that folder itself means the kit above it;
    // a deploy folder that holds a manifest of its own is a kit by itself.
    constexpr std::string_view kDeploy = "/deploy/";
    if (!folder.ends_with(kDeploy))
        return folder;
    const Result<bool> ownManifest = LookedUp(folder + NarrowString(kManifestName));
    if (!ownManifest)
        return ownManifest.status();
    if (!*ownManifest)
        folder.resize(folder.size() - kDeploy.size() + 1);
    return folder;
}

NarrowString ManifestFolderOf(const NarrowString& kitFolder) { return FolderOf(ManifestTextOf(kitFolder)); }

Result<NarrowString> KitLocationOfGivenPath(const NarrowString& path)
{
    return KitLocationOf(AbsoluteNormalPath(path));
}

std::string UncompressedSizeText(std::int64_t bytes) { return "(" + std::to_string(bytes) + " bytes uncompressed)"; }

// Members are initialised in the order the class declares them, so m_location must stay first: the
// two paths and the text lookup are built from it, location itself having been moved from.
Kit::Kit(NarrowString location, XmlDocument document, KitFingerprint fingerprint, InstallFeatureMap allFeatures,
         InstallFeatureMap shownFeatures, PropertiesTrace trace, NarrowString language)
    : m_location(std::move(location))
    , m_manifestPath(ManifestTextOf(m_location))
    , m_zipPath(ArchiveTextOf(m_location))
    , m_document(std::move(document))
    , m_fingerprint(std::move(fingerprint))
    , m_allFeatures(std::move(allFeatures))
    , m_shownFeatures(std::move(shownFeatures))
    , m_texts(m_location, std::move(trace), std::move(language))
{
    // The fixed ids and the required installfeatures are never offered.
    m_shownFeatures.erase(WideString(kAdminInstallId));
    m_shownFeatures.erase(WideString(kDesignerInstallId));
    // Only the exact text "true" removes an entry; an absent attribute was read as "undefined" and
    // stays listed.
    std::erase_if(m_shownFeatures, [](const auto& entry) { return entry.second.required == kRequiredTrue; });
}

std::vector<ListedFeature> Kit::ListedFeatures()
{
    std::vector<ListedFeature> listed;
    listed.reserve(m_shownFeatures.size());
    // The loop needs mutable records, because GetDisplayName stores a resolved name back into the
    // record.
    for (auto& [id, feature] : m_shownFeatures)
        listed.push_back(ListedFeature{id, feature.GetDisplayName(m_texts), feature.uncompressedSize});
    return listed;
}

Result<std::unique_ptr<Kit>> LoadManifest(const NarrowString& location, PropertiesTrace trace, NarrowString language)
{
    const NarrowString manifestText = ManifestTextOf(location);
    const NarrowString archiveText = ArchiveTextOf(location);
    const bool manifestFound = FileExists(manifestText);
    const bool archiveFound = FileExists(archiveText);

    // Both files are tested before returning, so one message can name both when both are missing.
    if (!manifestFound || !archiveFound) {
        std::string message;
        if (!manifestFound)
            message += std::string(kManifestMissing) + manifestText + "\n\n";
        if (!archiveFound)
            message += std::string(kArchiveMissing) + archiveText + "\n\n";
        message += kChooseAgain;
        return Status::Failure(std::move(message));
    }

    Result<std::string> bytes = ReadRegularFile(manifestText);
    // A failed read passes its status on as a failed parse, so the single check below covers both.
    Result<XmlDocument> loaded = bytes ? ParseXmlDocument(*bytes, manifestText) : Result<XmlDocument>(bytes.status());
    // Saying so beats showing an empty list for a kit that is really there.
    if (!loaded)
        return Unloadable(kManifestUnreadable, manifestText, loaded.status());
    XmlDocument document = std::move(loaded).value();
    // Actions are not evaluated here, so hasInstallAction is false in every record of both maps.
    Result<KitFeatures> features = ReadAllAndShownInstallFeatures(document, false);
    if (!features)
        return Unloadable(kManifestUnreadable, manifestText, features.status());
    const Result<FileIdentity> archive = IdentityOf(archiveText);
    if (!archive)
        return Unloadable(kArchiveUnreadable, archiveText, archive.status());
    return std::make_unique<Kit>(location, std::move(document), KitFingerprint{std::move(bytes).value(), *archive},
                                 std::move(features->all), std::move(features->shown), std::move(trace),
                                 std::move(language));
}

} // namespace vorlane
