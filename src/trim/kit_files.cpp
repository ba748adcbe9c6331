/*
 * Prefixes a file name until its path is free, so a free name comes back unchanged; folder must
 * end in a slash.
 */
#include "trim/kit_files.h"

#include "sys/file_ops.h"

#include <string_view>

namespace vorlane {
namespace {

constexpr std::string_view kBackupPrefix = "Copy of ";

} // namespace

NarrowString FreeBackupPath(const NarrowString& folder, const NarrowString& name)
{
    NarrowString candidate = name;
    while (SomethingAt(folder + candidate))
        candidate.insert(0, kBackupPrefix);
    return folder + candidate;
}

} // namespace vorlane
