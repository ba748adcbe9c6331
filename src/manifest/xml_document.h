#pragma once

#include "sys/status.h"
#include "sys/strings.h"

#include <libxml/tree.h>

#include <memory>
#include <optional>
#include <vector>

namespace vorlane {

struct XmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// Owns one parsed XML document; empty when nothing is loaded.
class XmlDocument {
public:
    XmlDocument() = default;
    explicit XmlDocument(xmlDoc* doc) : m_doc(doc) {}

    explicit operator bool() const { return m_doc != nullptr; }
    xmlDoc* Get() const { return m_doc.get(); }

private:
    std::unique_ptr<xmlDoc, XmlDocFree> m_doc;
};

// Parses a file without fetching anything (no network, no external DTD or
// entities, no entity expansion, no validation). Empty on any failure; the
// error text, when asked for, tells why.
XmlDocument LoadXmlDocument(const WideString& path, std::string* error = nullptr);

// Nodes that an XPath query selects, in document order, evaluated relative to
// context (the document node when context is null). None when the query
// cannot be run.
std::optional<std::vector<xmlNode*>> SelectNodeList(const XmlDocument& doc, xmlNode* context, const WideString& query);

// The attribute's text (empty for an empty value), or none when absent.
std::optional<WideString> ReadAttribute(const xmlNode* element, const WideString& name);

// Removes the first node in document order that the query selects, with its
// subtree. True when a node was removed.
bool RemoveFirstMatch(XmlDocument& doc, const WideString& query);

// Writes the document beside the target and renames it over the target, so
// the target is either the old file or the whole new one.
Status SaveXmlDocument(const XmlDocument& doc, const WideString& path);

// An XPath 1.0 string literal that stands for text exactly, whatever quotes it holds.
WideString XPathStringLiteral(const WideString& text);

} // namespace vorlane
