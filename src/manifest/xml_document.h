#pragma once

#include "sys/status.h"
#include "sys/strings.h"

#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <memory>
#include <optional>
#include <span>
#include <string_view>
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

// A deep copy that belongs to its holder alone (empty for an empty document).
XmlDocument CopyXmlDocument(const XmlDocument& doc);

// Parses a file without fetching anything (no network, no external DTD or
// entities, no entity expansion, no validation). The failure tells why the
// file could not be read or parsed.
Result<XmlDocument> LoadXmlDocument(const NarrowString& path);

// Parses a document held in memory, by the same rules; name is the file it
// came from, for messages.
Result<XmlDocument> ParseXmlDocument(std::string_view bytes, const NarrowString& name);

struct XPathContextFree {
    void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
};
struct XPathExpressionFree {
    void operator()(xmlXPathCompExpr* expression) const { xmlXPathFreeCompExpr(expression); }
};

// An XPath query compiled once, to be run against many context nodes of one
// document (the reader runs one per installfeature).
class XPathQuery {
public:
    // A query that does not compile, or no document, selects nothing: Select gives false.
    XPathQuery(const XmlDocument& doc, std::u16string_view query);

    // Replaces nodes with what the query selects relative to context (the
    // document node when null), in document order. False when the query
    // cannot be run or gives no node set.
    [[nodiscard]] bool Select(xmlNode* context, std::vector<xmlNode*>& nodes) const;

private:
    xmlDoc* m_doc = nullptr;
    std::unique_ptr<xmlXPathContext, XPathContextFree> m_context;
    std::unique_ptr<xmlXPathCompExpr, XPathExpressionFree> m_expression;
};

// Nodes that an XPath query selects, in document order, evaluated relative to
// context (the document node when context is null). None when the query
// cannot be run.
std::optional<std::vector<xmlNode*>> SelectNodeList(const XmlDocument& doc, xmlNode* context, const WideString& query);

// The attribute's text (empty for an empty value), or none when absent.
std::optional<WideString> ReadAttribute(const xmlNode* element, std::u16string_view name);

// Several attributes in one pass over the element's attribute list: values[i]
// receives the text of names[i], or none when it is absent.
void ReadAttributes(const xmlNode* element, std::span<const std::u16string_view> names,
                    std::span<std::optional<WideString>> values);

// Writes the document beside the target and renames it over the target, so
// the target is either the old file or the whole new one.
Status SaveXmlDocument(const XmlDocument& doc, const NarrowString& path);

// The text of one attribute of an element's list (empty for an empty value),
// for a caller that walks the list itself.
WideString AttributeText(const xmlAttr* attribute);

} // namespace vorlane
