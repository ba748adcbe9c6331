/*
 * Words the end of a run that failed or was interrupted. One function describes the state of the
 * kit, and the other two build it into their messages: a failure goes through the reporter and
 * gives an exit status, a signal is told on standard error and then ends the program.
 */
#include "cli/stopped_run.h"

#include "cli/kit_loading.h"

#include <iostream>

namespace vorlane::cli {

std::string WhatWasLeft(const KitLeft& left, const NarrowString& kitFolder)
{
    switch (left.kind) {
    case KitLeft::Untouched:
        return "nothing was changed";
    case KitLeft::PutBack:
        return "the kit was put back as it was";
    case KitLeft::NotWhole:
        break;
    }
    // Two files a and b give "the kit is not whole (left: a, b); ", and the advice that follows
    // depends on whether the run's backups and record are still in place.
    std::string text = "the kit is not whole (left:";
    for (std::size_t i = 0; i < left.notAsItWas.size(); ++i)
        text += (i == 0 ? " " : ", ") + left.notAsItWas[i];
    text += "); ";
    if (left.asTheRunLeftIt)
        return text + "it is as the run left it, with its backups and run record: 'vorlane-cli restore " + kitFolder +
               " --yes' puts it back";
    return text + "the next command that opens it puts it back, such as 'vorlane-cli list " + kitFolder + "'";
}

int ReportFailedRun(const Reporter& report, std::string_view operation, const KitLeft& left, const std::string& why,
                    const NarrowString& kitFolder)
{
    return report.Fail(left.kind == KitLeft::NotWhole ? kNotWhole : kRunFailed,
                       "the " + std::string(operation) + " failed and " + WhatWasLeft(left, kitFolder) + ": " +
                           OneLineMessage(why));
}

int EndInterruptedRun(const Reporter& report, int signal, std::string_view operation, JobStatus status,
                      const KitLeft& left, const NarrowString& kitFolder)
{
    // What was left is worded only for a run that did not complete.
    std::cerr << "vorlane-cli: interrupted (" << SignalName(signal) << ") during the " << operation << ", which "
              << (status == JobStatus::Completed ? std::string("has completed")
                                                 : "stopped and " + WhatWasLeft(left, kitFolder))
              << std::endl;
    // Comes last because it normally does not return; the message above is already flushed.
    return report.EndBySignal(signal);
}

} // namespace vorlane::cli
