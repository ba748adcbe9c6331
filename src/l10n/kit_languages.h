#pragma once

#include "sys/strings.h"

#include <string_view>
#include <vector>

namespace vorlane {

// The language whose texts a kit always carries, and the one shown unless
// another is chosen.
inline constexpr std::string_view kDefaultLanguage = "en";

// True for a code that can name a properties file: letters, digits, "_" and
// "-", such as "de" or "pt_BR". Anything else (a "/", a "..") could reach
// another file than deploy/install_CODE.properties.
bool IsLanguageCode(std::string_view code);

// The properties files that the lookup of language tries in the kit, in
// order: the code's own, its first two letters when it is longer, then the
// default language's; each once.
std::vector<NarrowString> LanguageCandidates(const NarrowString& kitFolder, std::string_view language);

// The languages the kit carries texts for: the codes of its
// deploy/install_CODE.properties files (regular files, links not followed),
// sorted. Empty when there is none or the folder cannot be read.
std::vector<NarrowString> KitLanguages(const NarrowString& kitFolder);

} // namespace vorlane
