#pragma once

#include "sys/status.h"

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vorlane::test {

// What a piece of test work reports: whether it did what it should, and a
// text for the test's output. Made from a bool or a Status, so that work can
// return either.
struct WorkResult {
    WorkResult() = default;
    WorkResult(bool succeeded, std::string text = {}) : ok(succeeded), message(std::move(text)) {}
    WorkResult(const Status& status) : ok(status.ok()), message(status.message()) {}

    bool ok = false;
    std::string message;
    bool inChild = false; // ran in a child process: its other effects on memory are lost
};

// Runs work as an ordinary user, so that permission bits hold as they do for
// one (root passes every read-only folder). When we are root, each tree is
// handed to uid/gid 65534 with all it holds, except the entries in keptByRoot
// (themselves, not what they hold), which become root's so that the work
// cannot change them; anything outside the trees stays as it is. The folders
// above the trees are opened for search up to the temporary folder, and work
// runs in a child process that has given up root. Otherwise work runs here.
// Throws when the child cannot run the work. Assertions inside work are not
// seen from a child: report through the result.
WorkResult RunUnprivileged(const std::vector<std::filesystem::path>& trees, const std::function<WorkResult()>& work,
                           const std::vector<std::filesystem::path>& keptByRoot = {});

// True when we can make entries that the work of RunUnprivileged cannot
// change (we are root).
bool CanMakeForeignEntries();

} // namespace vorlane::test
