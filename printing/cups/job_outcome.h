#pragma once
// Whether a raw job through `lp` reached the paper: the queue must take jobs
// before it is sent, and the job must end completed, with the printer not
// reporting a fault, before the print counts as done.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "printing/cups/queue_device.h"
#include "printing/cups/scheduler_ipp.h"

namespace kuvari::printing::cups {

// How long a queued ticket may take to print before it is cancelled.
inline constexpr std::chrono::milliseconds kJobTimeLimit{20'000};

// The job number in `lp`'s "request id is <queue>-<n> (…)" (any language).
std::optional<int> job_id_from_lp_output(std::string_view out);

// A stopped queue would hold the job; a rejecting one refuses it.
Result<void> check_queue_takes_jobs(const std::string& queue, const QueueDevice& device);

// Waits until the job ends. A job that ends other than completed, a queue
// that stops, or a job still unfinished after `limit` fails, and the job is
// cancelled so that it cannot come out later.
// Every question to the scheduler is bounded by what is left of `limit` (and a
// short grace for the last one and for the cancel); a job
// whose end the scheduler cannot tell fails with a message that says the
// ticket may not have printed. The first form connects on its own.
Result<void> await_printed(const std::string& queue, int job_id, std::chrono::milliseconds limit = kJobTimeLimit);
Result<void> await_printed(ipp::Scheduler& scheduler, const std::string& queue, int job_id,
                           std::chrono::milliseconds limit = kJobTimeLimit);

}  // namespace kuvari::printing::cups
