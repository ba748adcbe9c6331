#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vorlane {

// Answers "does this text occur in any of the added texts?" in time linear
// in the length of the text, whatever the number of added texts: a suffix
// automaton over all of them, grown as texts are added.
class SubstringIndex {
public:
    using State = std::uint32_t;
    static constexpr State kNoState = UINT32_MAX;

    SubstringIndex();

    // Makes room for texts of this many code units in all, so that adding
    // them does not have to regrow the tables.
    void Reserve(std::size_t totalLength);

    void Add(std::u16string_view text);

    // True when text is a contiguous part of an added text; an empty text
    // is part of every added text.
    bool Contains(std::u16string_view text) const;

    // Walking a text one code unit at a time: Start(), then Next() per code
    // unit. A state that is not kNoState means everything walked so far
    // occurs in an added text.
    State Start() const { return 0; }
    State Next(State state, char16_t symbol) const;

private:
    struct StateData {
        std::uint32_t length;
        State link;
        std::uint32_t firstSymbol; // head of the list of symbols leaving the state
    };
    struct SymbolLink {
        std::uint32_t next;
        char16_t symbol;
    };
    static constexpr std::uint32_t kEndOfList = UINT32_MAX;
    static constexpr std::uint64_t kFreeSlot = UINT64_MAX;

    State NewState(std::uint32_t length, State link);
    // The slot of (state, symbol): the one holding it, or the free one where it belongs.
    std::size_t SlotOf(State state, char16_t symbol) const;
    void Insert(std::size_t slot, State from, char16_t symbol, State target);
    void CopyEdges(State from, State to);
    // Makes sure that one more edge fits without a regrowth during probing.
    void MakeRoomForEdge();
    void Rehash(std::size_t slotCount);
    // Splits q for the edge p --symbol--> q: a clone of q gets q's edges and
    // takes every edge to q on p's suffix path. Returns the clone.
    State Split(State p, char16_t symbol, State q);

    std::vector<StateData> m_states;
    std::vector<SymbolLink> m_symbols;
    // Open addressing on (state, symbol) -> target.
    std::vector<std::uint64_t> m_keys;
    std::vector<State> m_targets;
    std::size_t m_edgeCount = 0;
    std::uint64_t m_textCount = 0;
};

} // namespace vorlane
