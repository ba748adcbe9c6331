#pragma once

#include "manifest/xml_document.h"

namespace vorlane::test {

// The manifest edit of the first design, kept as the reference that the
// program's one-pass removal is checked and measured against.

// Removes the first node in document order that the query selects, with its
// subtree. True when a node was removed.
[[nodiscard]] bool RemoveFirstMatch(XmlDocument& doc, const WideString& query);

// An XPath 1.0 string literal that stands for text exactly, whatever quotes it holds.
WideString XPathStringLiteral(const WideString& text);

} // namespace vorlane::test
