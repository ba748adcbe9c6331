#pragma once

#include "l10n/kit_languages.h"
#include "l10n/properties_reader.h"
#include "sys/strings.h"

#include <string_view>

namespace vorlane {

// The localised texts of one kit, read from the kit's own deploy folder once,
// at the first lookup, whether or not that reading yields any text: the first
// file of LanguageCandidates that exists.
class TextLookup {
public:
    // kitFolder is the kit's folder (a separator is added when missing), or
    // empty for the current directory. language is a code that
    // IsLanguageCode accepts; any other reads the default language's texts.
    explicit TextLookup(NarrowString kitFolder, PropertiesTrace trace = {},
                        NarrowString language = NarrowString(kDefaultLanguage));

    // The text for a key, or the empty text when there is none.
    WideString LookupText(const WideString& key);

    const TextTable& Table() const { return m_table; }

private:
    void LoadTextTable();

    NarrowString m_kitFolder;
    PropertiesTrace m_trace;
    NarrowString m_language;
    TextTable m_table;
    bool m_loaded = false;
};

} // namespace vorlane
