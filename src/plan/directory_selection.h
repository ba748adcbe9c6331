#pragma once

#include "sys/status.h"
#include "sys/strings.h"
#include "sys/unique_fd.h"
#include "zip/zip_reader.h"

#include <memory>
#include <vector>

namespace vorlane {

// The archive a run works from: open, with the directory read from that
// descriptor, which the engine starts from. Both are empty when the file is
// no regular file or holds no readable directory: the engine's stage that
// reads it then fails with its reason.
struct RunArchive {
    UniqueFd fd;
    std::shared_ptr<const ZipDirectory> directory;
};

// A read that failed (IsReadFailure) is a failure.
Result<RunArchive> OpenRunArchive(const NarrowString& archivePath);

// True when the prefixes take an entry of the directory, by the rule the
// engines delete by (that of SelectFiles).
bool SelectsAnyEntry(const ZipDirectory& directory, const std::vector<WideString>& prefixes);

} // namespace vorlane
