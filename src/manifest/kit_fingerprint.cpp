#include "manifest/kit_fingerprint.h"

#include "sys/sys_texts.h"
namespace vorlane {

Result<KitFingerprint> TakeKitFingerprint(const NarrowString& manifestPath, const NarrowString& archivePath)
{
    Result<std::string> bytes = ReadRegularFile(manifestPath);
    if (!bytes)
        return Status::Failure(std::string(kCannotRead) + " " + manifestPath + ": " + bytes.message());
    const Result<FileIdentity> archive = IdentityOf(archivePath);
    if (!archive)
        return Status::Failure(std::string(kCannotRead) + " " + archivePath + ": " + archive.message());
    return KitFingerprint{std::move(bytes).value(), *archive};
}

Status CheckKitUnchanged(const KitFingerprint& loaded, const NarrowString& manifestPath,
                         const NarrowString& archivePath)
{
    const Result<KitFingerprint> now = TakeKitFingerprint(manifestPath, archivePath);
    if (!now || *now != loaded)
        return Status::Failure(std::string(kKitChangedMessage));
    return Status::Ok();
}

} // namespace vorlane
