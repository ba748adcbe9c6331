#pragma once

namespace vorlane {

// How a kit operation (a removal run or a restore) ended.
enum class JobStatus {
    Completed,
    Failed,     // a step failed; the kit was put back
    Cancelled,  // the observer asked to stop; the kit was put back
    KitBusy,    // another run holds the kit; nothing was done
    KitChanged, // the kit is not what was loaded or shown; nothing was done
    Refused,    // a restore with nothing to restore, or backups that do not allow it; nothing was done
};

} // namespace vorlane
