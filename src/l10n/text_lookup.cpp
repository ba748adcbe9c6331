#include "l10n/text_lookup.h"

#include <utility>
#include <vector>

namespace vorlane {

TextLookup::TextLookup(NarrowString kitFolder, PropertiesTrace trace)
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
    const NarrowString stem = m_kitFolder + "deploy/install_";
    const NarrowString suffix = ".properties";

    std::vector<NarrowString> candidates{stem + WideToNarrow(kLanguageCode) + suffix};
    if (kLanguageCode.size() > 2)
        candidates.push_back(stem + WideToNarrow(kLanguageCode.substr(0, 2)) + suffix);
    candidates.push_back(stem + "en" + suffix);

    for (const NarrowString& candidate : candidates) {
        if (FileExists(candidate)) {
            ReadPropertiesFile(candidate, m_table, m_trace);
            return;
        }
    }
}

} // namespace vorlane
