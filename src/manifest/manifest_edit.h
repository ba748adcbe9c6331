#pragma once

#include "manifest/xml_document.h"
#include "sys/status.h"
#include "sys/strings.h"

#include <vector>

namespace vorlane {

// Removes, for each id, the first installfeature element of the manifest
// with that id, in document order, as the query .//install/installfeature
// with [@id = id] selects them; an id named twice removes its first two
// elements. One pass over the installfeatures, whatever the number of ids.
// All or nothing: when an id has no element left to remove, the document
// stays as it was and the failure names the id.
Status RemoveInstallFeatures(XmlDocument& doc, const std::vector<WideString>& ids);

} // namespace vorlane
