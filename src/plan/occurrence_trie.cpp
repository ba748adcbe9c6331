/*
 * Builds a trie of patterns and finds which of its nodes occur in a set of texts. Step adds the
 * patterns, keeping each edge both in the hash table for lookup and in a sibling list for
 * traversal. MarkOccurrencesIn then links failures, scans the texts and spreads the marks; Occurs
 * has answers only after that, and only for nodes that existed then.
 */
#include "plan/occurrence_trie.h"

namespace vorlane {

OccurrenceTrie::OccurrenceTrie() { m_nodes.push_back(NodeData{kRoot, EdgeTable::kNoNode, EdgeTable::kNoNode, 0}); }

void OccurrenceTrie::Reserve(std::size_t patternLength)
{
    m_nodes.reserve(patternLength + 1);
    m_edges.Reserve(patternLength);
}

OccurrenceTrie::Node OccurrenceTrie::Step(Node node, char16_t symbol)
{
    m_edges.MakeRoom();
    const std::size_t slot = m_edges.SlotOf(node, symbol);
    if (!m_edges.IsFree(slot))
        return m_edges.Target(slot);
    const auto child = static_cast<Node>(m_nodes.size());
    // The new child becomes the head of its parent's list, and its failure stays at the root
    // unless LinkFailures finds a longer suffix.
    m_nodes.push_back(NodeData{kRoot, EdgeTable::kNoNode, m_nodes[node].firstChild, symbol});
    m_nodes[node].firstChild = child;
    m_edges.InsertAt(slot, node, symbol, child);
    return child;
}

void OccurrenceTrie::LinkFailures(std::vector<Node>& order)
{
    order.reserve(m_nodes.size());
    order.push_back(kRoot);
    // The vector doubles as the breadth-first queue. Failure nodes are shallower than their node,
    // so the parent's link is final before its children need it.
    for (std::size_t next = 0; next < order.size(); ++next) {
        const Node parent = order[next];
        for (Node child = m_nodes[parent].firstChild; child != EdgeTable::kNoNode; child = m_nodes[child].nextSibling) {
            order.push_back(child);
            if (parent == kRoot)
                continue; // a single symbol's longest proper suffix is empty
            const char16_t symbol = m_nodes[child].symbol;
            // Tries ever shorter suffixes of the parent until one can be extended by symbol. With
            // patterns "ab" and "b", node "ab" starts from the failure of "a", the root, finds "b"
            // there and links to it.
            for (Node candidate = m_nodes[parent].failure;; candidate = m_nodes[candidate].failure) {
                const Node extended = m_edges.Find(candidate, symbol);
                if (extended != EdgeTable::kNoNode) {
                    m_nodes[child].failure = extended;
                    break;
                }
                if (candidate == kRoot)
                    break;
            }
        }
    }
}

void OccurrenceTrie::MarkOccurrencesIn(const std::vector<std::u16string>& texts)
{
    MarkOccurrencesIn(std::vector<std::u16string_view>(texts.begin(), texts.end()));
}

void OccurrenceTrie::MarkOccurrencesIn(const std::vector<std::u16string_view>& texts)
{
    std::vector<Node> order;
    LinkFailures(order);
    m_occurs.assign(m_nodes.size(), 0);
    // Each position marks the longest pattern part that ends there...
    for (const std::u16string_view text : texts) {
        Node node = kRoot;
        for (const char16_t symbol : text) {
            for (;;) {
                const Node next = m_edges.Find(node, symbol);
                if (next != EdgeTable::kNoNode) {
                    node = next;
                    break;
                }
                // No pattern part ends here, so the scan stays at the root and drops the symbol.
                if (node == kRoot)
                    break;
                node = m_nodes[node].failure;
            }
            m_occurs[node] = 1;
        }
    }
    // ...and every shorter one that ends there is on its failure chain.
    for (std::size_t i = order.size(); i-- > 1;)
        if (m_occurs[order[i]])
            m_occurs[m_nodes[order[i]].failure] = 1;
    m_occurs[kRoot] = 0; // the empty text is no pattern
}

} // namespace vorlane
