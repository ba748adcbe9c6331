#pragma once

#include "sys/status.h"
#include "sys/strings.h"

#include <vector>

namespace vorlane {

// Writes a shell script (mode 0700, text as UTF-8): each line followed by LF,
// then "exit", as an AtomicFile: it replaces an existing one only once whole.
// A failure, with the file and the reason, when the file cannot be written or
// a line cannot be stored as one line: a lone surrogate, a zero, CR or LF in it.
Status WriteShellScript(const NarrowString& path, const std::vector<WideString>& lines);

} // namespace vorlane
