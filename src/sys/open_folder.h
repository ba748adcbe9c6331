#pragma once

#include "sys/system_result.h"
#include "sys/unique_fd.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace vorlane {

struct FolderEntry {
    std::string name;
    bool isFolder = false; // a real folder; a link to a folder is not one
};

// One folder of a walk, held open so that its entries are reached relative to
// it and links on the way are never followed. Where the folder's permissions
// stand in the way (a read-only folder cannot lose entries), the walk adds
// the owner's rights, and the folder gets its old permissions back when it is
// closed.
class OpenFolder {
public:
    // Opens path itself, not what a link there points at.
    static SystemResult<OpenFolder> Open(const std::string& path);

    OpenFolder(OpenFolder&&) = default;
    OpenFolder& operator=(OpenFolder&&) = delete;
    ~OpenFolder();

    SystemResult<OpenFolder> OpenChild(const std::string& name);

    // The entries in the order the system lists them, without "." and "..".
    [[nodiscard]] bool ReadEntries(std::vector<FolderEntry>& entries);

    // Removes a file, a link or an empty folder of this folder.
    [[nodiscard]] bool Remove(const std::string& name, bool isFolder);

private:
    OpenFolder(UniqueFd fd, std::optional<mode_t> modeToRestore);
    // Gives the owner full rights on this folder; false when they cannot be added.
    [[nodiscard]] bool MakeUsable();

    UniqueFd m_fd;
    std::optional<mode_t> m_modeToRestore;
};

} // namespace vorlane
