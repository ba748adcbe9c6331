/*
 * Stores edges as packed 64-bit keys with their targets in a parallel vector, and resolves
 * collisions by linear probing. The slot count is a power of two so that a mask can wrap the
 * probe, and free slots remain so that a probe for a missing key ends. A slot number holds only
 * until the next Rehash, so room is made before SlotOf.
 */
#include "plan/edge_table.h"

#include <bit>

namespace vorlane {
namespace {

// A key fills at most 48 bits and so cannot equal kFreeSlot; node 1 with u'A' gives 0x10041.
std::uint64_t KeyOf(EdgeTable::Node from, char16_t symbol) { return (std::uint64_t{from} << 16) | symbol; }

// The mask keeps only low bits, so the higher node bits are mixed down into them.
std::uint64_t Mix(std::uint64_t key)
{
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return key;
}

// Slots are kept at most 70% full.
std::size_t SlotsFor(std::size_t edges) { return std::bit_ceil(edges * 10 / 7 + 64); }

} // namespace

EdgeTable::EdgeTable() : m_keys(SlotsFor(0), kFreeSlot), m_targets(m_keys.size()) {}

void EdgeTable::Reserve(std::size_t edges)
{
    if (SlotsFor(edges) > m_keys.size())
        Rehash(SlotsFor(edges));
}

void EdgeTable::MakeRoom()
{
    // Doubling beyond the need spaces out rehashes: the first insertion finds 64 slots, needs 128
    // and gets 256.
    if (SlotsFor(m_count + 1) > m_keys.size())
        Rehash(SlotsFor(m_count + 1) * 2);
}

std::size_t EdgeTable::SlotOf(Node from, char16_t symbol) const
{
    const std::uint64_t key = KeyOf(from, symbol);
    const std::size_t mask = m_keys.size() - 1;
    std::size_t slot = Mix(key) & mask;
    while (m_keys[slot] != key && m_keys[slot] != kFreeSlot)
        slot = (slot + 1) & mask;
    return slot;
}

void EdgeTable::InsertAt(std::size_t slot, Node from, char16_t symbol, Node target)
{
    m_keys[slot] = KeyOf(from, symbol);
    m_targets[slot] = target;
    ++m_count;
}

void EdgeTable::Rehash(std::size_t slotCount)
{
    std::vector<std::uint64_t> keys(slotCount, kFreeSlot);
    std::vector<Node> targets(slotCount);
    keys.swap(m_keys);
    targets.swap(m_targets);
    const std::size_t mask = m_keys.size() - 1;
    for (std::size_t old = 0; old < keys.size(); ++old) {
        if (keys[old] == kFreeSlot)
            continue;
        // The old keys are distinct, so the first free slot will do without comparing keys.
        std::size_t slot = Mix(keys[old]) & mask;
        while (m_keys[slot] != kFreeSlot)
            slot = (slot + 1) & mask;
        m_keys[slot] = keys[old];
        m_targets[slot] = targets[old];
    }
}

} // namespace vorlane
