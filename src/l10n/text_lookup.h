#pragma once

#include "l10n/properties_reader.h"
#include "sys/strings.h"

#include <string_view>

namespace vorlane {

inline constexpr std::u16string_view kLanguageCode = u"en";

// The localised texts of one kit, read from the kit's own deploy folder once,
// at the first lookup, whether or not that reading yields any text.
class TextLookup {
public:
    // kitFolder is the kit's folder (a separator is added when missing), or
    // empty for the current directory.
    explicit TextLookup(NarrowString kitFolder, PropertiesTrace trace = {});

    // The text for a key, or the empty text when there is none.
    WideString LookupText(const WideString& key);

    const TextTable& Table() const { return m_table; }

private:
    void LoadTextTable();

    NarrowString m_kitFolder;
    PropertiesTrace m_trace;
    TextTable m_table;
    bool m_loaded = false;
};

} // namespace vorlane
