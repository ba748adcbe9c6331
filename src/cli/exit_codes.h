#pragma once

#include <string_view>

namespace vorlane::cli {

// What the exit status tells a caller, the same for every command. A signal
// that stopped a run ends the program by that signal once the kit is whole
// (a shell sees 128 + its number: 130 for SIGINT, 143 for SIGTERM).
enum ExitCode : int {
    kExitSuccess = 0,
    kExitFailed = 1,      // the operation failed and the kit was put back, or nothing was changed
    kExitBadInput = 2,    // usage or bad input; nothing was changed
    kExitTryAgain = 3,    // the kit is busy or changed since it was read; nothing was changed
    kExitNothingToDo = 4, // nothing to remove or to restore
    kExitResultLost = 5,  // the kit was changed as asked, but the result could not be written
    kExitNotWhole = 6,    // a run left the kit halfway and it could not be put back: the message says what is left
};

// What kExitResultLost says on standard error.
inline constexpr std::string_view kResultLostText =
    "the kit was changed as asked, but the result could not be written to standard output";

// A kind of failure: its code in JSON ({"error": {"code": ...}}) and its exit status.
struct FailureKind {
    std::string_view code;
    ExitCode status;
};

inline constexpr FailureKind kUsageFailure{"usage", kExitBadInput};
inline constexpr FailureKind kNotAKit{"not-a-kit", kExitBadInput};
inline constexpr FailureKind kUnknownIds{"unknown-ids", kExitBadInput};
inline constexpr FailureKind kBadSelection{"bad-selection", kExitBadInput};
inline constexpr FailureKind kNeedsYes{"needs-yes", kExitBadInput};
inline constexpr FailureKind kRestoreRefused{"refused", kExitBadInput};
inline constexpr FailureKind kOutputRefused{"output-refused", kExitBadInput};
inline constexpr FailureKind kDeclined{"declined", kExitFailed};
inline constexpr FailureKind kRunFailed{"failed", kExitFailed};
inline constexpr FailureKind kOutputFailed{"output-failed", kExitFailed};
inline constexpr FailureKind kNotWhole{"not-whole", kExitNotWhole};
inline constexpr FailureKind kCannotRecoverKit{"cannot-recover", kExitNotWhole};
inline constexpr FailureKind kKitBusy{"busy", kExitTryAgain};
inline constexpr FailureKind kKitChanged{"changed", kExitTryAgain};
inline constexpr FailureKind kNothingToDo{"nothing-to-do", kExitNothingToDo};
// The status is the signal's: the program ends by it (Reporter::EndBySignal).
inline constexpr FailureKind kInterrupted{"interrupted", kExitFailed};

} // namespace vorlane::cli
