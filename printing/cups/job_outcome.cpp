#include "printing/cups/job_outcome.h"

#include <cups/ipp.h>
#include <fmt/format.h>

#include <algorithm>
#include <regex>
#include <thread>

#include "printing/common/printer_status.h"
#include "printing/cups/queue_jobs.h"

namespace kuvari::printing::cups {
namespace {

constexpr std::chrono::milliseconds kPollEvery{50};

std::string stopped_message(const std::string& queue, const QueueDevice& device) {
  if (device.state_message.empty()) return fmt::format("A fila CUPS '{}' parou sem imprimir.", queue);
  return fmt::format("A fila CUPS '{}' parou sem imprimir: {}.", queue, device.state_message);
}

// States from which the job will not print by itself.
std::optional<std::string> unfinished_job_message(const std::string& queue, int state) {
  if (state == IPP_JSTATE_HELD) return fmt::format("A fila CUPS '{}' reteve o trabalho sem imprimir.", queue);
  if (state == IPP_JSTATE_CANCELED) return fmt::format("O trabalho na fila CUPS '{}' foi cancelado.", queue);
  if (state == IPP_JSTATE_ABORTED) return fmt::format("A fila CUPS '{}' abortou o trabalho sem imprimir.", queue);
  return std::nullopt;
}

// The scheduler's reasons that mean the ticket did not come out, read as the
// printer's own status would be; "-report" reasons are only informative.
std::optional<printing::PrinterStatus> trouble_in(const std::vector<std::string>& reasons) {
  for (std::string_view reason : reasons) {
    for (std::string_view suffix : {"-error", "-warning"})
      if (reason.ends_with(suffix)) reason.remove_suffix(suffix.size());
    if (reason == "media-empty" || reason == "media-needed")
      return printing::PrinterStatus{.condition = printing::PrinterCondition::paper_end};
    if (reason == "cover-open") return printing::PrinterStatus{.condition = printing::PrinterCondition::cover_open};
  }
  return std::nullopt;
}

std::string trouble_message(const printing::PrinterStatus& status) {
  auto message = printing::after_print_message(status);
  return message.empty() ? printing::blocking_message(status) : message;
}

// Why the queue cannot have printed: paper or cover first, then a stop.
std::optional<std::string> fault_of(const std::string& queue, const std::optional<QueueDevice>& device) {
  if (!device) return std::nullopt;
  if (auto trouble = trouble_in(device->state_reasons)) return trouble_message(*trouble);
  if (device->stopped) return stopped_message(queue, *device);
  return std::nullopt;
}

// Said whenever the scheduler could not tell how the job ended: it may still
// come out, or never.
std::string unconfirmed_message(const std::string& queue) {
  return fmt::format(
      "O CUPS não respondeu se o ticket saiu na fila '{}': ele pode não ter sido impresso. Confira a impressora "
      "antes de imprimir de novo.",
      queue);
}

// A question asked just before the deadline may take this long past it (a loaded machine
// answers a local request in far less); a cancel once the wait is over gets as long.
constexpr std::chrono::milliseconds kAnswerGrace{2'000};

void cancel_within_grace(ipp::Scheduler& scheduler, const std::string& queue, int job_id) {
  scheduler.answer_by(std::chrono::steady_clock::now() + kAnswerGrace);
  cancel_job(scheduler, queue, job_id);
}

// `limit` only names the span in the time-out message.
Result<void> wait_for_job(ipp::Scheduler& scheduler, const std::string& queue, int job_id,
                          std::chrono::steady_clock::time_point deadline, std::chrono::milliseconds limit) {
  // No question outlives the deadline by more than its grace.
  scheduler.answer_by(deadline + kAnswerGrace);
  while (true) {
    const auto state = job_state(scheduler, queue, job_id);
    if (!state) return fail(unconfirmed_message(queue));
    if (!*state || **state == IPP_JSTATE_COMPLETED) {
      const auto device = lookup_queue_device(scheduler, queue);
      if (!device) return fail(unconfirmed_message(queue));
      if (auto fault = fault_of(queue, *device)) return fail(*fault);
      return {};
    }
    if (auto message = unfinished_job_message(queue, **state)) {
      cancel_within_grace(scheduler, queue, job_id);
      return fail(*message);
    }
    const auto device = lookup_queue_device(scheduler, queue);
    if (!device) return fail(unconfirmed_message(queue));
    if (*device && (*device)->stopped) {
      cancel_within_grace(scheduler, queue, job_id);
      return fail(*fault_of(queue, *device));
    }
    if (std::chrono::steady_clock::now() + kPollEvery >= deadline) {
      cancel_within_grace(scheduler, queue, job_id);
      if (*device && trouble_in((*device)->state_reasons)) return fail(*fault_of(queue, *device));
      return fail(fmt::format("A fila CUPS '{}' não imprimiu em {} s; o trabalho foi cancelado para não sair depois.",
                              queue, std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
    }
    std::this_thread::sleep_for(kPollEvery);
  }
}

}  // namespace

std::optional<int> job_id_from_lp_output(std::string_view out) {
  static const std::regex kRequest(R"(\S-(\d{1,9})\s*\()");
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_search(out.begin(), out.end(), match, kRequest)) return std::nullopt;
  return std::stoi(match[1].str());
}

Result<void> check_queue_takes_jobs(const std::string& queue, const QueueDevice& device) {
  if (!device.accepting)
    return fail(fmt::format(
        "A fila CUPS '{}' não está aceitando trabalhos. Libere a fila nas impressoras do sistema e tente de novo.",
        queue));
  if (device.stopped)
    return fail(
        fmt::format("A fila CUPS '{}' está pausada. Retome a fila nas impressoras do sistema e tente de novo.", queue));
  return {};
}

Result<void> await_printed(const std::string& queue, int job_id, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  auto scheduler = ipp::Scheduler::connect(std::min(limit, ipp::kConnectLimit));
  if (!scheduler) return fail(unconfirmed_message(queue));
  return wait_for_job(*scheduler, queue, job_id, deadline, limit);
}

Result<void> await_printed(ipp::Scheduler& scheduler, const std::string& queue, int job_id,
                           std::chrono::milliseconds limit) {
  return wait_for_job(scheduler, queue, job_id, std::chrono::steady_clock::now() + limit, limit);
}

}  // namespace kuvari::printing::cups
