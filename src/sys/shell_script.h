#pragma once

#include "sys/strings.h"

#include <vector>

namespace vorlane {

// Writes a shell script (mode 0700, text as UTF-8): each line followed by LF,
// then "exit". The new file replaces an existing one only once it is whole.
// False, with nothing written, when the file cannot be written or a line
// cannot be stored as one line: a lone surrogate, a zero, CR or LF in it.
[[nodiscard]] bool WriteShellScript(const NarrowString& path, const std::vector<WideString>& lines);

} // namespace vorlane
