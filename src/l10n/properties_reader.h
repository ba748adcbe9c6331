#pragma once

#include "sys/strings.h"

#include <functional>
#include <map>
#include <string_view>

namespace vorlane {

// Localisation key to text. Keys are unique; the first insertion wins.
using TextTable = std::map<WideString, WideString>;

// Receives every line of a properties file as it was read (a trace only).
using PropertiesTrace = std::function<void(const WideString& line)>;

// Adds the key/text pairs of a properties file to the table. A file that
// cannot be opened adds nothing. The trace, when set, sees every line read.
void ReadPropertiesFile(const WideString& path, TextTable& table, const PropertiesTrace& trace);

// Replaces every backslash-u escape by the code unit its four characters give.
WideString DecodeUnicodeEscapes(std::u16string_view line);
char16_t HexQuadValue(char16_t c0, char16_t c1, char16_t c2, char16_t c3);
int HexDigitValue(char16_t c);

// Cuts the text at every separator and adds the pieces as key, value, key, ...
void SplitPairs(TextTable& pairs, std::u16string_view text, char16_t separator);

// Copy without leading and trailing spaces and tabs.
WideString TrimBlanks(std::u16string_view text);

} // namespace vorlane
