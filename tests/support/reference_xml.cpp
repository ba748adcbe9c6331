#include "support/reference_xml.h"

#include <libxml/tree.h>

namespace vorlane::test {

bool RemoveFirstMatch(XmlDocument& doc, const WideString& query)
{
    const auto nodes = SelectNodeList(doc, nullptr, query);
    if (!nodes || nodes->empty())
        return false;
    xmlNode* node = nodes->front();
    // Only a node that hangs in the tree can leave it (not the document itself).
    if (node->parent == nullptr)
        return false;
    xmlUnlinkNode(node);
    xmlFreeNode(node);
    return true;
}

WideString XPathStringLiteral(const WideString& text)
{
    if (text.find(u'"') == WideString::npos)
        return u"\"" + text + u"\"";
    if (text.find(u'\'') == WideString::npos)
        return u"'" + text + u"'";
    // Both quote kinds: double-quoted pieces joined with '"' for each double quote.
    WideString literal = u"concat(";
    bool first = true;
    auto append = [&](const WideString& part) {
        if (!first)
            literal += u", ";
        literal += part;
        first = false;
    };
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t quote = text.find(u'"', start);
        const std::size_t end = quote == WideString::npos ? text.size() : quote;
        if (end > start)
            append(u"\"" + text.substr(start, end - start) + u"\"");
        if (quote == WideString::npos)
            break;
        append(u"'\"'");
        start = quote + 1;
    }
    literal += u")";
    return literal;
}

} // namespace vorlane::test
