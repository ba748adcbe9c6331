/*
 * Grows a suffix automaton in which a path from state 0 spells a part of some added text. A
 * state's length is that of its longest text, and its link leads to the state of the longest
 * suffix kept apart from it. Add extends the automaton symbol by symbol and calls Split when a
 * state must stand for shorter texts separately; Contains just follows edges. Edges live in the
 * hash table and in per-state symbol lists, which CopyEdges needs to enumerate them.
 */
#include "plan/substring_index.h"

namespace vorlane {

SubstringIndex::SubstringIndex() { NewState(0, kNoState); }

SubstringIndex::State SubstringIndex::NewState(std::uint32_t length, State link)
{
    m_states.push_back(StateData{length, link, kEndOfList});
    return static_cast<State>(m_states.size() - 1);
}

// Writes both edge stores, so slot must be a free one that SlotOf gave for this edge since the
// last MakeRoom.
void SubstringIndex::Insert(std::size_t slot, State from, char16_t symbol, State target)
{
    m_edges.InsertAt(slot, from, symbol, target);
    m_symbols.push_back(SymbolLink{m_states[from].firstSymbol, symbol});
    m_states[from].firstSymbol = static_cast<std::uint32_t>(m_symbols.size() - 1);
}

void SubstringIndex::CopyEdges(State from, State to)
{
    for (std::uint32_t link = m_states[from].firstSymbol; link != kEndOfList; link = m_symbols[link].next) {
        const char16_t symbol = m_symbols[link].symbol; // read before Insert grows the list
        // Growing may move every slot, so this precedes both lookups.
        m_edges.MakeRoom();
        const State target = m_edges.Find(from, symbol);
        Insert(m_edges.SlotOf(to, symbol), to, symbol, target);
    }
}

SubstringIndex::State SubstringIndex::Split(State p, char16_t symbol, State q)
{
    const State clone = NewState(m_states[p].length + 1, m_states[q].link);
    CopyEdges(q, clone);
    // Only edges to q are redirected; their symbols are already listed, so SetTarget suffices.
    for (; p != kNoState; p = m_states[p].link) {
        const std::size_t slot = m_edges.SlotOf(p, symbol);
        if (m_edges.IsFree(slot) || m_edges.Target(slot) != q)
            break;
        m_edges.SetTarget(slot, clone);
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
        const State existing = m_edges.Find(last, symbol);
        if (existing != kNoState) {
            // After "ab", the root's edge for 'b' leads to the state of "ab", length 2. Adding "b"
            // needs length 1, so Split makes a clone for "b" alone.
            last = m_states[last].length + 1 == m_states[existing].length ? existing : Split(last, symbol, existing);
            continue;
        }
        const State current = NewState(m_states[last].length + 1, 0);
        State p = last;
        State q = kNoState;
        for (; p != kNoState; p = m_states[p].link) {
            m_edges.MakeRoom();
            const std::size_t slot = m_edges.SlotOf(p, symbol);
            if (!m_edges.IsFree(slot)) {
                q = m_edges.Target(slot);
                break;
            }
            Insert(slot, p, symbol, current);
        }
        // Split may reallocate m_states; the right side of an assignment is evaluated first since
        // C++17, so the element on the left is located afterwards.
        if (q != kNoState)
            m_states[current].link = m_states[p].length + 1 == m_states[q].length ? q : Split(p, symbol, q);
        last = current;
    }
}

bool SubstringIndex::Contains(std::u16string_view text) const
{
    // Without this, an empty text would be found before anything was added.
    if (m_textCount == 0)
        return false;
    State state = 0;
    for (const char16_t symbol : text) {
        state = m_edges.Find(state, symbol);
        if (state == kNoState)
            return false;
    }
    return true;
}

} // namespace vorlane
