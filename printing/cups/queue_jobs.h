#pragma once
// This app's jobs on a CUPS queue, over IPP: the raw print's job files are
// named "kuvari-cups-…", and `lp` gives the job that name.
#include <optional>
#include <string>
#include <string_view>

#include "printing/cups/scheduler_ipp.h"

namespace kuvari::printing::cups {

// Whether a job name is one of the raw print's job files.
bool is_own_job_name(std::string_view job_name);

// Cancels this user's unfinished raw-print jobs on the queue; jobs of other
// programs and users stay. Failures are not reported.
void cancel_own_jobs(const std::string& queue);

// The IPP job-state (3 pending … 9 completed); nullopt when the scheduler
// keeps no record of the job; NoAnswer when it did not answer.
ipp::Asked<std::optional<int>> job_state(const ipp::Scheduler& scheduler, const std::string& queue, int job_id);

// Failures are not reported.
void cancel_job(const ipp::Scheduler& scheduler, const std::string& queue, int job_id);

}  // namespace kuvari::printing::cups
