#pragma once

#include "plan/edge_table.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane {

// A trie of pattern texts with failure links (Aho-Corasick): one pass over a
// list of texts tells, for every node, whether its text occurs in one of
// them. Linear in the length of the patterns plus the length of the texts.
class OccurrenceTrie {
public:
    using Node = EdgeTable::Node;
    static constexpr Node kRoot = 0;

    OccurrenceTrie();

    void Reserve(std::size_t patternLength);

    // The child of node for symbol, made when missing. A pattern is added by
    // stepping from kRoot through its code units.
    Node Step(Node node, char16_t symbol);

    // Once every pattern is in: marks each node whose text is a contiguous
    // part of one of the texts.
    void MarkOccurrencesIn(const std::vector<std::u16string>& texts);
    void MarkOccurrencesIn(const std::vector<std::u16string_view>& texts);

    bool Occurs(Node node) const { return m_occurs[node] != 0; }

private:
    struct NodeData {
        Node failure; // the node of the longest proper suffix that is in the trie
        Node firstChild;
        Node nextSibling;
        char16_t symbol; // the symbol that leads here from the parent
    };

    // Failure links, and the nodes in breadth-first order.
    void LinkFailures(std::vector<Node>& order);

    std::vector<NodeData> m_nodes;
    std::vector<std::uint8_t> m_occurs;
    EdgeTable m_edges;
};

} // namespace vorlane
