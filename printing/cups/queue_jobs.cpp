/*
 * Lists, cancels and watches jobs through the ipp::Scheduler wrapper, with job_request adding the
 * job-id to a request for one job. To cancel this app's jobs, cancel_own_jobs first asks the
 * scheduler for this user's unfinished jobs. It then keeps only those whose name and originating
 * user also pass the local checks, and cancels them one by one on the same connection.
 */
#include "printing/cups/queue_jobs.h"

#include <vector>

#include "printing/cups/scheduler_ipp.h"

namespace kuvari::printing::cups {
namespace {

// Returns an empty list when the request cannot be built or the scheduler refuses or does not
// answer, so a caller cannot tell "no jobs" from "not asked".
std::vector<int> own_unfinished_jobs(const ipp::Scheduler& scheduler, const std::string& queue) {
  ipp_t* request = ipp::Scheduler::request_for_queue(IPP_OP_GET_JOBS, queue);
  if (request == nullptr) return {};
  static const char* const kWanted[] = {"job-id", "job-name", "job-originating-user-name"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", std::size(kWanted), nullptr,
                kWanted);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
  ippAddBoolean(request, IPP_TAG_OPERATION, "my-jobs", 1);
  auto response = scheduler.send(request);
  if (!response) return {};
  std::vector<int> ids;
  int id = 0;
  std::string name, user;
  auto flush = [&] {
    // my-jobs already asks for this user's jobs. The name and user are checked again here, and a
    // group without a positive job-id is dropped.
    if (id > 0 && is_own_job_name(name) && user == cupsUser()) ids.push_back(id);
    id = 0;
    name.clear();
    user.clear();
  };
  // Jobs come as groups of attributes separated by a group without a name.
  for (ipp_attribute_t* a = ippFirstAttribute(response.get()); a != nullptr; a = ippNextAttribute(response.get())) {
    const char* attribute = ippGetName(a);
    if (attribute == nullptr) {
      flush();
      continue;
    }
    const std::string_view key = attribute;
    const char* text = ippGetString(a, 0, nullptr);
    if (key == "job-id") id = ippGetInteger(a, 0);
    if (key == "job-name" && text != nullptr) name = text;
    if (key == "job-originating-user-name" && text != nullptr) user = text;
  }
  // No separator follows the last job's group, so it is flushed after the loop.
  flush();
  return ids;
}

ipp_t* job_request(ipp_op_t operation, const std::string& queue, int job_id) {
  ipp_t* request = ipp::Scheduler::request_for_queue(operation, queue);
  if (request != nullptr) ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job_id);
  return request;
}

}  // namespace

// Example: "kuvari-cups-12345-1.bin" matches, "kuvari-cups-12345.txt" does not.
bool is_own_job_name(std::string_view job_name) {
  return job_name.starts_with("kuvari-cups-") && job_name.ends_with(".bin");
}

void cancel_own_jobs(const std::string& queue) {
  auto scheduler = ipp::Scheduler::connect();
  if (!scheduler) return;
  for (int id : own_unfinished_jobs(*scheduler, queue))
    (void)scheduler->send(job_request(IPP_OP_CANCEL_JOB, queue, id));
}

ipp::Asked<std::optional<int>> job_state(const ipp::Scheduler& scheduler, const std::string& queue, int job_id) {
  ipp_t* request = job_request(IPP_OP_GET_JOB_ATTRIBUTES, queue, job_id);
  if (request == nullptr) return std::unexpected(ipp::NoAnswer{});
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
  ipp_status_t status = IPP_STATUS_OK;
  // status is filled even when ask hands back an empty response for a refusal, which is what lets
  // NOT_FOUND be told apart below.
  auto response = scheduler.ask(request, &status);
  if (!response) return std::unexpected(response.error());
  // A scheduler that keeps no job history forgets a job once it has ended.
  if (status == IPP_STATUS_ERROR_NOT_FOUND) return std::nullopt;
  // Any other refusal says nothing about the job.
  if (!*response) return std::unexpected(ipp::NoAnswer{});
  auto state = ipp::integer_of(response->get(), "job-state", IPP_TAG_ENUM);
  // A success without a job-state value is treated like no answer, not like a forgotten job.
  if (!state) return std::unexpected(ipp::NoAnswer{});
  return state;
}

// A null request, from a URI that could not be built, makes ask send nothing.
void cancel_job(const ipp::Scheduler& scheduler, const std::string& queue, int job_id) {
  (void)scheduler.ask(job_request(IPP_OP_CANCEL_JOB, queue, job_id));
}

}  // namespace kuvari::printing::cups
