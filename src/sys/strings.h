#pragma once

#include <string>
#include <string_view>

namespace vorlane {

// Manifest texts, ids and paths are held as UTF-16; the file system and the
// window take UTF-8.
using WideString = std::u16string;
using NarrowString = std::string;

inline constexpr char16_t kPathSeparator = u'/';

// UTF-16 to UTF-8. A lone surrogate becomes U+FFFD; embedded zeros are kept.
NarrowString WideToNarrow(std::u16string_view wide);

// UTF-8 to UTF-16. Each malformed sequence becomes U+FFFD.
WideString NarrowToWide(std::string_view narrow);

// Appends the path separator unless the text is empty or already ends with it.
void AddTrailingSeparator(WideString& path);

// True for an existing file or folder (a link counts when its target exists).
bool FileExists(const WideString& path);

// The current directory with a trailing separator; empty when it cannot be read.
WideString GetCurrentDir();

} // namespace vorlane
