#pragma once

namespace vorlane::cli {

// What the exit status tells a caller. Bad input always means the kit was
// left untouched.
enum ExitCode : int {
    kExitSuccess = 0,
    kExitFailed = 1,   // trim, restore: the run failed or the kit was in use, the kit is as it was; plan: the
                       // archive could not be read; list, plan: the output could not be written
    kExitBadInput = 2, // bad arguments, kit, ids, a restore refused, or no confirmation
};

} // namespace vorlane::cli
