#pragma once

#include "sys/status.h"
#include "sys/strings.h"

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace vorlane {

// Which file is at a path and whether it was written since: a replaced file
// has another device or inode, a rewritten or touched one another size or
// modification time (nanoseconds).
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The failures of both carry the reason alone; the caller names the file.

// The identity of what path names (a link is followed).
Result<FileIdentity> IdentityOf(const NarrowString& path);
// The same of the name itself (a link is not followed), and of an open file.
Result<FileIdentity> IdentityOfName(const NarrowString& path);
Result<FileIdentity> IdentityOfDescriptor(int fd);

// The whole content of a regular file. A named pipe or a device at path is
// refused at once instead of being waited on.
Result<std::string> ReadRegularFile(const NarrowString& path);

} // namespace vorlane
