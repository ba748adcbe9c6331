#pragma once

#include "manifest/manifest_texts.h"
#include "sys/file_identity.h"
#include "sys/status.h"
#include "sys/strings.h"

#include <string>

namespace vorlane {

// What a kit was when it was loaded: the manifest's bytes as they were
// parsed and which archive file was there. A run compares it with the kit
// as it finds it, so that it never edits a manifest or an archive that
// someone else has changed meanwhile.
struct KitFingerprint {
    std::string manifestBytes;
    FileIdentity archive;

    bool operator==(const KitFingerprint&) const = default;
};

// Reads the kit's manifest and looks at its archive; a failure names the
// file that could not be read.
Result<KitFingerprint> TakeKitFingerprint(const NarrowString& manifestPath, const NarrowString& archivePath);

// Ok when the kit is still what loaded describes; otherwise the failure is
// kKitChangedMessage (a manifest or archive that is gone has changed too),
// or the reason a file that is there cannot be read.
Status CheckKitUnchanged(const KitFingerprint& loaded, const NarrowString& manifestPath,
                         const NarrowString& archivePath);

} // namespace vorlane
