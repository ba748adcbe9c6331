#include "sys/shell_script.h"

#include "sys/atomic_file.h"
#include "sys/file_ops.h"
#include "sys/sys_texts.h"
#include "sys/system_path.h"
#include "sys/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace vorlane {
namespace {

// A line of a script must stay one line of text that the shell reads as written.
bool IsStorableLine(const WideString& line)
{
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char16_t unit = line[i];
        if (unit == u'\0' || unit == u'\n' || unit == u'\r')
            return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 == line.size() || line[i + 1] < 0xDC00 || line[i + 1] > 0xDFFF)
                return false;
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

} // namespace

Status WriteShellScript(const NarrowString& path, const std::vector<WideString>& lines)
{
    const std::optional<std::string> target = ToSystemPath(path);
    if (!target)
        return Status::Failure(std::string(kCannotWriteScript) + " " + path + ": " + std::string(kInvalidName));
    std::string script;
    for (const WideString& line : lines) {
        if (!IsStorableLine(line))
            return Status::Failure(std::string(kCannotWriteScript) + " " + path + ": " +
                                   std::string(kLineCannotBeStored));
        script += WideToNarrow(line);
        script += '\n';
    }
    script += "exit\n";

    // An AtomicFile: the name holds the old script or the whole new one, and
    // a link planted at the name is replaced rather than followed.
    const NarrowString folder = FolderOf(*target);
    Result<AtomicFile> file = AtomicFile::Create(folder, 0700);
    if (!file)
        return file.status();
    if (Status written = file->Write(script); !written)
        return written;
    return file->Commit(*target, CommitMode::Replace).status();
}

} // namespace vorlane
