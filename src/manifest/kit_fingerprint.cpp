/*
 * Captures a kit's manifest bytes together with its archive's identity, and compares a fresh
 * capture with an earlier one, the manifest by its whole content and the archive by its
 * FileIdentity alone.
 */
#include "manifest/kit_fingerprint.h"

#include "sys/file_ops.h"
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
    // A file that is there but cannot be read is an I/O error, not a change.
    if (!now && SomethingAt(manifestPath) && SomethingAt(archivePath))
        return now.status();
    // A failed capture gets this far only if SomethingAt found nothing at one of the paths;
    // testing it first also keeps *now from being read without a value.
    if (!now || *now != loaded)
        return Status::Failure(std::string(kKitChangedMessage));
    return Status::Ok();
}

} // namespace vorlane
