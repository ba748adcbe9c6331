#include "l10n/text_lookup.h"

#include <utility>
#include <vector>

namespace vorlane {

TextLookup::TextLookup(WideString kitFolder, PropertiesTrace trace)
    : m_kitFolder(std::move(kitFolder)), m_trace(std::move(trace))
{
    AddTrailingSeparator(m_kitFolder);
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
    m_loaded = true;
    const WideString stem = m_kitFolder + u"deploy/install_";
    const WideString suffix = u".properties";

    std::vector<WideString> candidates{stem + WideString(kLanguageCode) + suffix};
    if (kLanguageCode.size() > 2)
        candidates.push_back(stem + WideString(kLanguageCode.substr(0, 2)) + suffix);
    candidates.push_back(stem + u"en" + suffix);

    for (const WideString& candidate : candidates) {
        if (FileExists(candidate)) {
            ReadPropertiesFile(candidate, m_table, m_trace);
            return;
        }
    }
}

} // namespace vorlane
