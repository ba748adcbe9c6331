#include "sys/shell_script.h"

#include "sys/file_ops.h"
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

bool WriteShellScript(const NarrowString& path, const std::vector<WideString>& lines)
{
    const std::optional<std::string> target = ToSystemPath(path);
    if (!target)
        return false;
    std::string script;
    for (const WideString& line : lines) {
        if (!IsStorableLine(line))
            return false;
        script += WideToNarrow(line);
        script += '\n';
    }
    script += "exit\n";

    // Written beside the target and renamed over it: the file is either the
    // old one or the whole new one, and a link planted at the name is
    // replaced rather than followed.
    std::string temporary = *target + ".XXXXXX";
    UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid())
        return false;
    const bool written = ::fchmod(fd.get(), 0700) == 0 && WriteAll(fd.get(), script) && fd.Close() &&
                         ::rename(temporary.c_str(), target->c_str()) == 0;
    if (!written)
        ::unlink(temporary.c_str());
    return written;
}

} // namespace vorlane
