#pragma once

namespace vorlane {

// Cores this process may run on (its affinity, as taskset sets it), at least
// 1: how many threads work that keeps every core busy should start.
unsigned UsableCores();

} // namespace vorlane
