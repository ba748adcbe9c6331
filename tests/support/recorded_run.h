#pragma once

#include "operation/run_record.h"
#include "sys/status.h"
#include "sys/strings.h"

#include <vector>

namespace vorlane::test {

// Records a run made by hand, as a trim records its own: fingerprints of
// both backups and of the files it left at archivePath and manifestPath, and
// the installfeatures it removed; its sequence follows the highest of the
// kit's readable records.
Status RecordRun(const NarrowString& archivePath, const NarrowString& archiveBackupPath,
                 const NarrowString& manifestPath, const NarrowString& manifestBackupPath,
                 std::vector<RemovedFeature> removed);

} // namespace vorlane::test
