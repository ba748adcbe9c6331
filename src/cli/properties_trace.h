#pragma once

#include "l10n/properties_reader.h"

namespace vorlane::cli {

// The trace of the kit's properties file: on standard error when asked for,
// otherwise nowhere. Never on standard output, which carries the results.
PropertiesTrace PropertiesTraceFor(bool verbose);

} // namespace vorlane::cli
