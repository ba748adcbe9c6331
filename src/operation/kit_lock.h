#pragma once

#include "operation/operation_texts.h"
#include "sys/status.h"
#include "sys/strings.h"
#include "sys/unique_fd.h"

#include <string_view>

namespace vorlane {

// The right to change one kit, held for a whole run: an exclusive lock on the
// kit folder itself. The system drops it when the holder goes, however the
// process ends, and it leaves no file behind. Readers (listing, planning)
// take none and are never blocked.
class KitLock {
public:
    // Takes the lock without waiting; while another run holds it, the
    // failure is kKitBusyMessage and the kit was not touched. Any other
    // failure (the folder cannot be opened or locked) names the call and
    // the system's reason: it is no reason to try again.
    static Result<KitLock> TryAcquire(const NarrowString& kitFolder);
    // True while a run holds the lock. The look takes it shared for an
    // instant, so looks never see one another.
    static Result<bool> IsHeld(const NarrowString& kitFolder);
    // Whether a failure of TryAcquire is that another run holds the kit.
    static bool Busy(const Status& refusal) { return refusal.message() == kKitBusyMessage; }

    KitLock(KitLock&&) = default;
    KitLock& operator=(KitLock&&) = default;

private:
    explicit KitLock(UniqueFd folder) : m_folder(std::move(folder)) {}

    UniqueFd m_folder;
};

} // namespace vorlane
