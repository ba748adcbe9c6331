#pragma once

#include "sys/strings.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string_view>

namespace vorlane {

// Localisation key to text. Keys are unique; the first insertion wins. Keys
// sort by their code units as unsigned numbers, a prefix first.
using TextTable = std::map<WideString, WideString>;

// Receives every line of a properties file as it was read (a trace only).
using PropertiesTrace = std::function<void(const WideString& line)>;

// The longest line a properties file may hold, line break excluded. A longer
// line ends the reading; the pairs of the lines before it remain.
inline constexpr std::size_t kMaxPropertiesLineLength = 2047;

// Adds the key/text pairs of a properties file to the table.
//
// Each byte is the character of the same number (ISO 8859-1). Lines end at a
// line feed; a carriage return directly before it is dropped, one elsewhere is
// kept. Byte 0x1A ends the input; a zero byte ends the text of its line. A line
// whose first character is "#" is a comment. All pairs are collected first
// (first raw key wins), then trimmed into the table in raw-key order (first
// trimmed key wins).
//
// A file that cannot be opened adds nothing. The trace, when set, sees every
// line read, comments and empty lines included, before escapes are decoded and
// up to its first zero byte.
void ReadPropertiesFile(const NarrowString& path, TextTable& table, const PropertiesTrace& trace);

// Replaces every backslash-u escape by the code unit its four following
// characters give (see HexQuadValue); every other character is copied. An
// escape of value 0 gives a zero code unit, where the reader ends the line.
// An escape with fewer than four characters left before the end of the line
// is no escape and is copied as it stands.
WideString DecodeUnicodeEscapes(std::u16string_view line);

// Value of four hexadecimal digit characters; a non-digit counts as 0.
char16_t HexQuadValue(char16_t c0, char16_t c1, char16_t c2, char16_t c3);

// 0 to 15 for "0"-"9", "A"-"F" and "a"-"f"; 0 for every other character.
int HexDigitValue(char16_t c);

// Cuts the text at every separator and adds the pieces as key, value, key, ...
// to the map, keeping the value of a key already present. A trailing key
// without value gets the empty value; a separator at the very end starts no key.
void SplitPairs(TextTable& pairs, std::u16string_view text, char16_t separator);

// Copy without leading and trailing spaces and tabs (nothing else counts).
WideString TrimBlanks(std::u16string_view text);

} // namespace vorlane
