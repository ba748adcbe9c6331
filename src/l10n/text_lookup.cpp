/*
 * Answers text lookups from one table, which the first lookup fills from the first candidate file
 * that exists; later lookups only search that table.
 */
#include "l10n/text_lookup.h"

#include <utility>

namespace vorlane {

TextLookup::TextLookup(NarrowString kitFolder, PropertiesTrace trace, NarrowString language)
    : m_kitFolder(std::move(kitFolder)), m_trace(std::move(trace)), m_language(std::move(language))
{
    AddTrailingSeparator(m_kitFolder);
    if (!IsLanguageCode(m_language))
        m_language = NarrowString(kDefaultLanguage);
}

WideString TextLookup::LookupText(const WideString& key)
{
    if (!m_loaded)
        LoadTextTable();
    const auto found = m_table.find(key);
    return found == m_table.end() ? WideString() : found->second;
}

void TextLookup::LoadTextTable()
{
    // Set before the search, so that a kit without any text file is not probed again at every
    // lookup.
    m_loaded = true;
    for (const NarrowString& candidate : LanguageCandidates(m_kitFolder, m_language)) {
        if (FileExists(candidate)) {
            ReadPropertiesFile(candidate, m_table, m_trace);
            return;
        }
    }
}

} // namespace vorlane
