#pragma once

#include "sys/strings.h"

#include <vector>

namespace vorlane {

// How a kit operation (a removal run or a restore) ended.
enum class JobStatus {
    Completed,
    Failed,     // a step failed; KitLeft tells whether the kit was put back
    Cancelled,  // the observer asked to stop; KitLeft tells whether the kit was put back
    KitBusy,    // another run holds the kit; nothing was done
    KitChanged, // the kit is not what was loaded or shown; nothing was done
    Refused,    // a restore with nothing to restore, or backups that do not allow it; nothing was done
};

// What an operation that did not complete left of the kit.
struct KitLeft {
    enum Kind {
        Untouched, // it stopped before its first change
        PutBack,   // it was undone: the kit is exactly as it was
        NotWhole,  // the undo could not finish
    };
    Kind kind = Untouched;
    // NotWhole: what is not as it was, one path each.
    std::vector<NarrowString> notAsItWas;
    // NotWhole: the undo stopped at the commit point, so the kit is the whole
    // result of the run with its backups and its run record, and a restore
    // puts it back; else the next command that opens the kit does.
    bool asTheRunLeftIt = false;
};

} // namespace vorlane
