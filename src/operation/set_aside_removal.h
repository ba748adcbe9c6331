#pragma once

#include "operation/kit_journal.h"
#include "sys/strings.h"

#include <optional>
#include <string>
#include <vector>

namespace vorlane {

// Why what a run set aside is still there: the first of its set-aside
// folders that could not be removed, and its journal; none when it went.
struct LeftSetAside {
    std::optional<std::string> folders;
    std::optional<std::string> journal;
};

// Past its commit point a run only goes on: its set-aside folders go, then
// its journal, each tried once more for an error that passes. What cannot
// go now, the next command removes.
LeftSetAside RemoveSetAside(const std::vector<NarrowString>& folders, KitJournal& journal);

} // namespace vorlane
