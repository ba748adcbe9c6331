#pragma once

namespace vorlane::cli {

// What the exit status tells a caller. Bad input always means the kit was
// left untouched.
enum ExitCode : int {
    kExitSuccess = 0,
    kExitRunFailed = 1, // the trim run failed; the engine put the kit back
    kExitBadInput = 2,  // bad arguments, kit, ids, or no confirmation
};

} // namespace vorlane::cli
