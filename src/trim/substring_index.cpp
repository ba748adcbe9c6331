#include "trim/substring_index.h"

namespace vorlane {
namespace {

std::uint64_t KeyOf(SubstringIndex::State state, char16_t symbol)
{
    return (std::uint64_t{state} << 16) | symbol;
}

std::uint64_t Mix(std::uint64_t key)
{
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return key;
}

} // namespace

SubstringIndex::SubstringIndex() : m_slots(64, Slot{0, kNoEdge})
{
    NewState(0, kNoState);
}

SubstringIndex::State SubstringIndex::NewState(std::uint32_t length, State link)
{
    m_length.push_back(length);
    m_link.push_back(link);
    m_firstEdge.push_back(kNoEdge);
    return static_cast<State>(m_length.size() - 1);
}

std::uint32_t SubstringIndex::FindEdge(State from, char16_t symbol) const
{
    const std::uint64_t key = KeyOf(from, symbol);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t index = Mix(key) & mask;; index = (index + 1) & mask) {
        const Slot& slot = m_slots[index];
        if (slot.edge == kNoEdge)
            return kNoEdge;
        if (slot.key == key)
            return slot.edge;
    }
}

SubstringIndex::State SubstringIndex::Next(State state, char16_t symbol) const
{
    if (state == kNoState)
        return kNoState;
    const std::uint32_t edge = FindEdge(state, symbol);
    return edge == kNoEdge ? kNoState : m_edges[edge].target;
}

void SubstringIndex::Grow()
{
    std::vector<Slot> old(m_slots.size() * 2, Slot{0, kNoEdge});
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.edge == kNoEdge)
            continue;
        std::size_t index = Mix(slot.key) & mask;
        while (m_slots[index].edge != kNoEdge)
            index = (index + 1) & mask;
        m_slots[index] = slot;
    }
}

void SubstringIndex::SetEdge(State from, char16_t symbol, State target)
{
    const std::uint32_t existing = FindEdge(from, symbol);
    if (existing != kNoEdge) {
        m_edges[existing].target = target;
        return;
    }
    if ((m_edges.size() + 1) * 2 > m_slots.size())
        Grow();
    const auto edge = static_cast<std::uint32_t>(m_edges.size());
    m_edges.push_back(Edge{target, m_firstEdge[from], symbol});
    m_firstEdge[from] = edge;
    const std::uint64_t key = KeyOf(from, symbol);
    const std::size_t mask = m_slots.size() - 1;
    std::size_t index = Mix(key) & mask;
    while (m_slots[index].edge != kNoEdge)
        index = (index + 1) & mask;
    m_slots[index] = Slot{key, edge};
}

void SubstringIndex::CopyEdges(State from, State to)
{
    for (std::uint32_t edge = m_firstEdge[from]; edge != kNoEdge; edge = m_edges[edge].nextOfState) {
        const Edge copy = m_edges[edge]; // SetEdge may move the edge store
        SetEdge(to, copy.symbol, copy.target);
    }
}

void SubstringIndex::Add(std::u16string_view text)
{
    ++m_textCount;
    State last = 0;
    for (const char16_t symbol : text) {
        // Each text starts again at the root, so the state for the longer
        // text may exist already; split it when it also stands for longer ones.
        const State existing = Next(last, symbol);
        if (existing != kNoState) {
            if (m_length[last] + 1 == m_length[existing]) {
                last = existing;
                continue;
            }
            const State clone = NewState(m_length[last] + 1, m_link[existing]);
            CopyEdges(existing, clone);
            for (State p = last; p != kNoState && Next(p, symbol) == existing; p = m_link[p])
                SetEdge(p, symbol, clone);
            m_link[existing] = clone;
            last = clone;
            continue;
        }
        const State current = NewState(m_length[last] + 1, 0);
        State p = last;
        for (; p != kNoState && Next(p, symbol) == kNoState; p = m_link[p])
            SetEdge(p, symbol, current);
        if (p != kNoState) {
            const State q = Next(p, symbol);
            if (m_length[p] + 1 == m_length[q]) {
                m_link[current] = q;
            } else {
                const State clone = NewState(m_length[p] + 1, m_link[q]);
                CopyEdges(q, clone);
                for (; p != kNoState && Next(p, symbol) == q; p = m_link[p])
                    SetEdge(p, symbol, clone);
                m_link[q] = clone;
                m_link[current] = clone;
            }
        }
        last = current;
    }
}

bool SubstringIndex::Contains(std::u16string_view text) const
{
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
