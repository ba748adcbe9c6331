/*
 * Builds and queries one automaton in which each path from the root, state 0, spells a part of
 * some added text. Edges sit in an open-addressing hash table keyed by state and symbol, while a
 * linked list per state remembers only its symbols, so that CopyEdges can enumerate them when
 * Split clones a state. Adding an edge takes three steps in order: MakeRoomForEdge, SlotOf,
 * Insert; a regrowth after SlotOf would make the slot number stale.
 */
#include "trim/substring_index.h"

#include <bit>

namespace vorlane {
namespace {

std::uint64_t KeyOf(SubstringIndex::State state, char16_t symbol)
{
    // State and symbol fill 48 bits, so no key can equal kFreeSlot.
    return (std::uint64_t{state} << 16) | symbol;
}

// The table index is taken from the low bits, so the high bits are folded down into them.
std::uint64_t Mix(std::uint64_t key)
{
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return key;
}

// Slots are kept at most 70% full.
std::size_t SlotsFor(std::size_t edges)
{
    // A power of two, as the probing masks need; 100 edges give 142 + 64 = 206, rounded up to 256.
    return std::bit_ceil(edges * 10 / 7 + 64);
}

} // namespace

SubstringIndex::SubstringIndex() : m_keys(SlotsFor(0), kFreeSlot), m_targets(m_keys.size())
{
    NewState(0, kNoState);
}

void SubstringIndex::Reserve(std::size_t totalLength)
{
    // A suffix automaton has fewer than twice as many states and three times
    // as many edges as it has code units; real ids share much, so plan for less.
    m_states.reserve(m_states.size() + totalLength + totalLength / 2);
    const std::size_t edges = m_edgeCount + totalLength * 2;
    if (SlotsFor(edges) > m_keys.size())
        Rehash(SlotsFor(edges));
}

SubstringIndex::State SubstringIndex::NewState(std::uint32_t length, State link)
{
    m_states.push_back(StateData{length, link, kEndOfList});
    return static_cast<State>(m_states.size() - 1);
}

std::size_t SubstringIndex::SlotOf(State state, char16_t symbol) const
{
    const std::uint64_t key = KeyOf(state, symbol);
    const std::size_t mask = m_keys.size() - 1;
    std::size_t slot = Mix(key) & mask;
    // Ends because the table is never full, and a free slot proves absence because no edge is ever
    // deleted.
    while (m_keys[slot] != key && m_keys[slot] != kFreeSlot)
        slot = (slot + 1) & mask;
    return slot;
}

SubstringIndex::State SubstringIndex::Next(State state, char16_t symbol) const
{
    if (state == kNoState)
        return kNoState;
    const std::size_t slot = SlotOf(state, symbol);
    return m_keys[slot] == kFreeSlot ? kNoState : m_targets[slot];
}

void SubstringIndex::Rehash(std::size_t slotCount)
{
    std::vector<std::uint64_t> keys(slotCount, kFreeSlot);
    std::vector<State> targets(slotCount);
    keys.swap(m_keys);
    targets.swap(m_targets);
    const std::size_t mask = m_keys.size() - 1;
    for (std::size_t old = 0; old < keys.size(); ++old) {
        if (keys[old] == kFreeSlot)
            continue;
        std::size_t slot = Mix(keys[old]) & mask;
        while (m_keys[slot] != kFreeSlot)
            slot = (slot + 1) & mask;
        m_keys[slot] = keys[old];
        m_targets[slot] = targets[old];
    }
}

void SubstringIndex::MakeRoomForEdge()
{
    // Edge 136 no longer fits 256 slots by this rule (194 + 64 = 258) and moves the table to 1024.
    if (SlotsFor(m_edgeCount + 1) > m_keys.size())
        Rehash(SlotsFor(m_edgeCount + 1) * 2);
}

void SubstringIndex::Insert(std::size_t slot, State from, char16_t symbol, State target)
{
    m_keys[slot] = KeyOf(from, symbol);
    m_targets[slot] = target;
    ++m_edgeCount;
    m_symbols.push_back(SymbolLink{m_states[from].firstSymbol, symbol});
    m_states[from].firstSymbol = static_cast<std::uint32_t>(m_symbols.size() - 1);
}

void SubstringIndex::CopyEdges(State from, State to)
{
    for (std::uint32_t link = m_states[from].firstSymbol; link != kEndOfList; link = m_symbols[link].next) {
        const char16_t symbol = m_symbols[link].symbol; // read before Insert grows the list
        MakeRoomForEdge();
        const State target = m_targets[SlotOf(from, symbol)];
        Insert(SlotOf(to, symbol), to, symbol, target);
    }
}

SubstringIndex::State SubstringIndex::Split(State p, char16_t symbol, State q)
{
    const State clone = NewState(m_states[p].length + 1, m_states[q].link);
    CopyEdges(q, clone);
    for (; p != kNoState; p = m_states[p].link) {
        const std::size_t slot = SlotOf(p, symbol);
        // Once a suffix no longer leads to q, no shorter one does.
        if (m_keys[slot] == kFreeSlot || m_targets[slot] != q)
            break;
        m_targets[slot] = clone;
    }
    m_states[q].link = clone;
    return clone;
}

void SubstringIndex::Add(std::u16string_view text)
{
    ++m_textCount;
    State last = 0;
    for (const char16_t symbol : text) {
        // Each text starts again at the root, so the state for the longer
        // text may exist already; it is split when it also stands for longer ones.
        const State existing = Next(last, symbol);
        if (existing != kNoState) {
            // After "ab", adding "b" finds the state of length 2 from the root (length 0), so a
            // clone of length 1 takes over "b".
            last = m_states[last].length + 1 == m_states[existing].length ? existing : Split(last, symbol, existing);
            continue;
        }
        // Link 0 stands when the loop below runs past the root, meaning no state on the suffix
        // path had an edge for the symbol.
        const State current = NewState(m_states[last].length + 1, 0);
        State p = last;
        State q = kNoState;
        for (; p != kNoState; p = m_states[p].link) {
            MakeRoomForEdge();
            const std::size_t slot = SlotOf(p, symbol);
            if (m_keys[slot] != kFreeSlot) {
                q = m_targets[slot];
                break;
            }
            Insert(slot, p, symbol, current);
        }
        // The right side is evaluated before m_states[current] (a C++17 rule), so Split may regrow
        // m_states here.
        if (q != kNoState)
            m_states[current].link = m_states[p].length + 1 == m_states[q].length ? q : Split(p, symbol, q);
        last = current;
    }
}

bool SubstringIndex::Contains(std::u16string_view text) const
{
    // Without texts even the empty text is not contained; the walk alone would accept it at the
    // root.
    if (m_textCount == 0)
        return false;
    State state = Start();
    for (const char16_t symbol : text) {
        state = Next(state, symbol);
        if (state == kNoState)
            return false;
    }
    return true;
}

} // namespace vorlane
