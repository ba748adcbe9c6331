#pragma once

#include <cstddef>
#include <ostream>

namespace vorlane::cli {

bool IsTerminal(int fd);

// A stream that takes everything and keeps nothing, without failing.
std::ostream& NullStream();

// Columns of the terminal at fd, or fallback when it cannot be told.
std::size_t TerminalColumns(int fd, std::size_t fallback = 80);

} // namespace vorlane::cli
