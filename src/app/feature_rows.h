#pragma once

#include "manifest/kit.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace vorlane::app {

// A size as people read it: "2.6 MiB", "96.0 KiB", "512 bytes".
QString ReadableSize(std::int64_t bytes);

// True when a comes before b with numbers read as numbers ("Component 2"
// before "Component 10"), letter case aside.
bool NaturalLess(const QString& a, const QString& b);

// One row of the list: an installfeature, and the uncompressed bytes its
// removal alone would take out of the archive (none when the archive could not
// be read).
struct FeatureRow {
    ListedFeature feature;
    std::optional<std::uint64_t> bytesLeaving;
};

// Whether the filter shows a row: its name or its id holds the filter's text
// (letter case and blanks around it aside); an empty filter shows every row.
bool FilterShows(const QString& filter, const QString& name, const QString& id);

} // namespace vorlane::app
