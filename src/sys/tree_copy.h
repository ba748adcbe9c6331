#pragma once

#include "sys/status.h"
#include "sys/strings.h"

#include <functional>
#include <string_view>

namespace vorlane {

// Says whether a copy leaves an entry out, by its path relative to the root
// of the tree ("deploy/install.xml"); a folder left out is not entered.
using CopyFilter = std::function<bool(std::string_view relativePath)>;

// Copies everything below the folder from into the empty folder to, with the
// permission bits and modification times it has: folders, regular files
// (cloned where the file system can share their blocks, else copied in the
// kernel) and symbolic links as links. No link is followed, the root
// included. Another kind of entry (a device, a socket) stops the copy, as
// does any failure; what was copied stays for the caller to remove. The
// copies are not synced.
Status CopyTree(const NarrowString& from, const NarrowString& to, const CopyFilter& leaveOut);

} // namespace vorlane
