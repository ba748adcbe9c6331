#include "plan/directory_selection.h"

#include "plan/archive_selection.h"
#include "plan/prefix_deletion.h"

#include <algorithm>

namespace vorlane {

bool SelectsAnyEntry(const ZipDirectory& directory, const std::vector<WideString>& prefixes)
{
    const PrefixMatcher matcher(prefixes);
    return std::any_of(directory.records.begin(), directory.records.end(),
                       [&matcher](const zip::CentralRecord& record) {
                           ArchiveFile file;
                           file.name = NarrowString(record.name);
                           file.backslashFolders = zip::HasBackslashFolders(record);
                           return matcher.SelectsFile(ExtractedPath(file));
                       });
}

} // namespace vorlane
