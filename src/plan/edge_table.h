#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorlane {

// The labelled edges of an automaton over UTF-16 code units: (node, symbol)
// -> node, in one open-addressing table, so that a step costs one probe.
class EdgeTable {
public:
    using Node = std::uint32_t;
    static constexpr Node kNoNode = UINT32_MAX;

    EdgeTable();

    // Makes room for this many edges in all.
    void Reserve(std::size_t edges);

    Node Find(Node from, char16_t symbol) const
    {
        const std::size_t slot = SlotOf(from, symbol);
        return IsFree(slot) ? kNoNode : m_targets[slot];
    }

    // Slot-level access for find-or-insert in one probe. Call MakeRoom()
    // before SlotOf() when an insertion may follow.
    void MakeRoom();
    std::size_t SlotOf(Node from, char16_t symbol) const;
    bool IsFree(std::size_t slot) const { return m_keys[slot] == kFreeSlot; }
    Node Target(std::size_t slot) const { return m_targets[slot]; }
    void SetTarget(std::size_t slot, Node target) { m_targets[slot] = target; }
    void InsertAt(std::size_t slot, Node from, char16_t symbol, Node target);

private:
    static constexpr std::uint64_t kFreeSlot = UINT64_MAX;
    void Rehash(std::size_t slotCount);

    std::vector<std::uint64_t> m_keys;
    std::vector<Node> m_targets;
    std::size_t m_count = 0;
};

} // namespace vorlane
