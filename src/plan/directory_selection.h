#pragma once

#include "sys/strings.h"
#include "zip/zip_reader.h"

#include <vector>

namespace vorlane {

// True when the prefixes take an entry of the directory, by the rule the
// engines delete by (that of SelectFiles).
bool SelectsAnyEntry(const ZipDirectory& directory, const std::vector<WideString>& prefixes);

} // namespace vorlane
