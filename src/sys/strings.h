#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorlane {

// Manifest texts and ids are held as UTF-16, for their order and comparison
// rules. Paths are narrow: whatever bytes the file system holds, passed from
// the argument or file dialog to the system call without conversion, since a
// name that is not UTF-8 would not survive a round trip through UTF-16.
using WideString = std::u16string;
using NarrowString = std::string;

inline constexpr char kPathSeparator = '/';

// UTF-16 to UTF-8. A lone surrogate becomes U+FFFD; embedded zeros are kept.
NarrowString WideToNarrow(std::u16string_view wide);

// UTF-8 to UTF-16. Each malformed sequence becomes U+FFFD.
WideString NarrowToWide(std::string_view narrow);

// A text that fits on one line of a terminal or a file: control characters
// (a tab or line break in a name, say) become blanks.
NarrowString OneLine(const WideString& text);
// The same for a name as the file system or archive holds it: its bytes are
// kept as they are, only control characters become blanks.
NarrowString OneLine(std::string_view bytes);

// The parts of a line between tabs, in order; a line without a tab is one
// part (an empty line one empty part).
std::vector<std::string_view> TabFields(std::string_view line);

// Appends the path separator unless the text is empty or already ends with it.
void AddTrailingSeparator(NarrowString& path);

// True for an existing file or folder (a link counts when its target exists).
bool FileExists(const NarrowString& path);

// The current directory with a trailing separator; empty when it cannot be read.
NarrowString GetCurrentDir();

} // namespace vorlane
