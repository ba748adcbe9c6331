/*
 * Reads a folder in one pass and returns either the complete list of names or a failure, so names
 * gathered before a read error are dropped.
 */
#include "sys/folder_listing.h"

#include "sys/file_ops.h"
#include "sys/sys_texts.h"

#include <dirent.h>

#include <cerrno>
#include <string_view>

namespace vorlane {

Result<std::vector<NarrowString>> ListFolder(const NarrowString& folder)
{
    std::vector<NarrowString> names;
    // An empty path lists the current directory, because opendir refuses an empty string with
    // ENOENT, which would look like a missing folder here.
    const DirPtr dir(::opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir) {
        if (errno == ENOENT)
            return names;
        return Status::Failure(std::string(kCannotList) + folder + ": " + ErrnoText(errno));
    }
    for (;;) {
        // readdir tells the end and a failure apart only by errno.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0)
                return Status::Failure(std::string(kCannotList) + folder + ": " + ErrnoText(errno));
            return names;
        }
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
}

} // namespace vorlane
