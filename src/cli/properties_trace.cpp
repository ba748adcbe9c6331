/*
 * Chooses between a callback that writes each line to standard error and a default-built one.
 */
#include "cli/properties_trace.h"

#include <iostream>

namespace vorlane::cli {

PropertiesTrace PropertiesTraceFor(bool verbose)
{
    if (!verbose)
        return {};
    return [](const WideString& line) { std::cerr << WideToNarrow(line) << '\n'; };
}

} // namespace vorlane::cli
