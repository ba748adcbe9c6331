#pragma once

#include <cstddef>

namespace vorlane::cli {

bool IsTerminal(int fd);

// Columns of the terminal at fd, or fallback when it cannot be told.
std::size_t TerminalColumns(int fd, std::size_t fallback = 80);

} // namespace vorlane::cli
