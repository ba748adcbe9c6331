#pragma once

#include "sys/file_identity.h"
#include "sys/status.h"
#include "sys/strings.h"
#include "sys/unique_fd.h"
#include "zip/zip_reader.h"

#include <memory>
#include <optional>
#include <vector>

namespace vorlane {

// The archive a run works from: open, with the directory read from that
// descriptor, which the engine starts from. Both are empty when the file is
// no regular file or holds no readable directory: the engine's stage that
// reads it then fails with its reason.
struct RunArchive {
    UniqueFd fd;
    std::shared_ptr<const ZipDirectory> directory;
    FileIdentity identity;        // the file's as it was before its directory was read
    Status unread = Status::Ok(); // without a directory: why, naming the archive
};

// A read that failed (IsReadFailure) is a failure.
Result<RunArchive> OpenRunArchive(const NarrowString& archivePath);

// True when archivePath still names the very file whose directory archive
// holds, unchanged since: the same device and inode as its descriptor, the
// same size and modification time as before its directory was read.
bool IsStillTheFileRead(const RunArchive& archive, const NarrowString& archivePath);

// The archive read before (to plan the run) when it is still the file read
// (IsStillTheFileRead); otherwise, or without one, the archive opened and
// read afresh.
Result<RunArchive> ReuseOrOpenRunArchive(std::optional<RunArchive> readBefore, const NarrowString& archivePath);

// A second hold of one reading, for another run: its own descriptor of the
// same open file, the directory shared. Empty when no descriptor is left.
std::optional<RunArchive> SecondHold(const RunArchive& archive);

// True when the prefixes take an entry of the directory, by the rule the
// engines delete by (that of SelectFiles).
bool SelectsAnyEntry(const ZipDirectory& directory, const std::vector<WideString>& prefixes);

} // namespace vorlane
