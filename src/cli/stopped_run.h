#pragma once

#include "cli/reporter.h"
#include "operation/job_status.h"

#include <string>
#include <string_view>

namespace vorlane::cli {

// What a trim or a restore that failed or was stopped left of the kit, as
// the headline says it: "nothing was changed", "the kit was put back as it
// was", or that the kit is not whole, what is left and which command puts
// it right.
std::string WhatWasLeft(const KitLeft& left, const NarrowString& kitFolder);

// Tells a trim or a restore (operation) that failed, with its reason: status
// 1 when the kit is as it was, kNotWhole's when it is not.
int ReportFailedRun(const Reporter& report, std::string_view operation, const KitLeft& left, const std::string& why,
                    const NarrowString& kitFolder);

// Ends a clean or a restore (operation) that a signal (signal) came during:
// the run was let finish, and the user is told whether it completed or what
// it left; the status is the signal's.
int EndInterruptedRun(const Reporter& report, int signal, std::string_view operation, JobStatus status,
                      const KitLeft& left, const NarrowString& kitFolder);

} // namespace vorlane::cli
