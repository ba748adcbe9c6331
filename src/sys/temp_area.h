#pragma once

#include "sys/status.h"
#include "sys/strings.h"

#include <string_view>

namespace vorlane {

// The folder for temporary work: $TMPDIR when it names a folder that we can
// write to, else /tmp when we can, else empty. Ends with a separator.
WideString TempRoot();

// Makes a new folder that only we can enter (mode 0700) inside parent, named
// namePrefix followed by a unique ending. made receives its path with a
// trailing separator.
Status MakePrivateDirectory(const WideString& parent, std::string_view namePrefix, WideString& made);

} // namespace vorlane
