#pragma once

#include "sys/status.h"
#include "sys/strings.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane {

// A selection file names installfeatures by id, one a line, so the same ones
// can be removed from each new release of a kit. A "#" that begins a line or
// follows a space or tab starts a comment; blank lines are ignored; spaces and
// tabs around an id (and a CR before the line's end) are not part of it. The
// file is UTF-8, an initial byte order mark allowed.

// An installfeature to save: its id, and its name as a comment for people
// (empty for none).
struct SelectionEntry {
    WideString id;
    WideString name;
};

// The ids of a selection's text, in their order, each once; shownName names
// the source in failures ("standard input", a path). Fails on a line that is
// not UTF-8 text (control characters other than tabs are not).
Result<std::vector<WideString>> ParseSelection(std::string_view text, const NarrowString& shownName);

// Reads and parses the selection file at path.
Result<std::vector<WideString>> ReadSelectionFile(const NarrowString& path);

// Reads what is left on a descriptor (standard input) and parses it.
Result<std::vector<WideString>> ReadSelectionFrom(int fd, const NarrowString& shownName);

// The text of a selection file for these installfeatures. Fails on an id that
// would not read back as itself (empty, control characters, spaces around it,
// or a "#" that would start a comment).
Result<std::string> SelectionText(std::span<const SelectionEntry> entries);

// Writes a selection file: beside the target, synced and renamed over it, so
// path holds the old file or the whole new one. An existing file's permission
// bits are kept.
Status WriteSelectionFile(const NarrowString& path, std::span<const SelectionEntry> entries);

} // namespace vorlane
