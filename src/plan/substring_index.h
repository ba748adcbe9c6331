#pragma once

#include "plan/edge_table.h"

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
    using State = EdgeTable::Node;
    static constexpr State kNoState = EdgeTable::kNoNode;

    SubstringIndex();

    void Add(std::u16string_view text);

    // True when text is a contiguous part of an added text; an empty text
    // is part of every added text.
    bool Contains(std::u16string_view text) const;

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

    State NewState(std::uint32_t length, State link);
    void Insert(std::size_t slot, State from, char16_t symbol, State target);
    void CopyEdges(State from, State to);
    // Splits q for the edge p --symbol--> q: a clone of q gets q's edges and
    // takes every edge to q on p's suffix path. Returns the clone.
    State Split(State p, char16_t symbol, State q);

    std::vector<StateData> m_states;
    std::vector<SymbolLink> m_symbols;
    EdgeTable m_edges;
    std::uint64_t m_textCount = 0;
};

} // namespace vorlane
