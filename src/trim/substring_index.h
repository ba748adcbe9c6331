#pragma once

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
    struct Edge {
        State target;
        std::uint32_t nextOfState; // the next edge leaving the same state
        char16_t symbol;
    };
    struct Slot {
        std::uint64_t key;
        std::uint32_t edge; // kNoEdge when the slot is free
    };
    static constexpr std::uint32_t kNoEdge = UINT32_MAX;

    State NewState(std::uint32_t length, State link);
    void SetEdge(State from, char16_t symbol, State target);
    void CopyEdges(State from, State to);
    std::uint32_t FindEdge(State from, char16_t symbol) const;
    void Grow();

    std::vector<std::uint32_t> m_length;
    std::vector<State> m_link;
    std::vector<std::uint32_t> m_firstEdge;
    std::vector<Edge> m_edges;
    std::vector<Slot> m_slots; // open addressing on (state, symbol)
    std::uint64_t m_textCount = 0;
};

} // namespace vorlane
