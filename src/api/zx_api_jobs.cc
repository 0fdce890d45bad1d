// The C API's calls to the supervisor: zx_submit, zx_jobs, zx_command,
// zx_modify and zx_ping.
#include <nlohmann/json.hpp>

#include <cstring>
#include <memory>
#include <string>

#include "api/zx_api_client.h"
#include "api/zx_api_json.h"
#include "client/zx_job_query.h"
#include "client/zx_last_error.h"
#include "client/zx_ping.h"
#include "client/zx_submit.h"
#include "commands/zx_job_input.h"
#include "commands/zx_job_selection.h"
#include "commands/zx_jobs_json.h"
#include "commands/zx_jobs_table.h"
#include "commands/zx_operations.h"
#include "message/zx_protocol.h"
#include "model/zx_fault.h"
#include "model/zx_modify_command.h"
#include "model/zx_query.h"

namespace api = zx::api;
using zx::ZxCall;
using zx::ZxString;

namespace {

using json = nlohmann::json;

using api::refuse;
using api::text;

// Hands `jobs` out as the JSON of job answers (compact).
int handOutJobs(zx::ZxJobList& jobs, char** out) {
  // OwnedText grows as writeJobsJson writes, so the answer is never copied once more. A write that
  // runs out of memory makes the call fail with ZX_E_NOMEM.
  api::OwnedText owned;
  if (!zx::writeJobsJson(jobs, owned, false)) return ZX_E_NOMEM;
  *out = owned.release();
  // release gives null when an earlier write failed, so memory running out at any step ends as
  // ZX_E_NOMEM and leaves *out null.
  return *out ? ZX_OK : ZX_E_NOMEM;
}

// The ids a command result lists as acted on, as JSON texts; and its
// faults: the ids it names as unknown (code 3063) give ZX_E_NOT_FOUND, any
// other fault (jobs the supervisor would not act on, with its reason)
// ZX_E_REFUSED, each a line of the message. A fault is never passed over:
// the call would read as a success for jobs that were not acted on.
int answerResult(const ZxCall& call, const zx::ZxResult& result, char** ids_json, api::Refusal& refusal) {
  // Ids the list holds as null are skipped. The array is handed out before the faults are read, so
  // a caller gets the acted-on ids even when the call then refuses.
  json ids = json::array();
  for (int i = 0; i < result.jobIdList().count(); ++i)
    if (const zx::ZxJobId* id = result.jobIdList().get(i)) ids.push_back(text(zx::jobIdText(*id)));
  *ids_json = api::handOut(ids.dump());
  if (!*ids_json) return ZX_E_NOMEM;
  std::string unknown;
  std::string refused;
  int refusedCode = 0;
  // Faults are split in two: those with code 3063 add their named ids to `unknown`, and every
  // other fault adds one line to `refused`.
  for (int i = 0; i < result.faultList().count(); ++i) {
    const zx::ZxFault* fault = result.faultList().get(i);
    if (!fault) continue;
    std::string named;
    // The ids a fault names are joined with ", ". For example, jobs 12 and 13.2 give "12, 13.2".
    for (int j = 0; j < fault->jobIdList().count(); ++j)
      if (const zx::ZxJobId* id = fault->jobIdList().get(j))
        named += (named.empty() ? "" : ", ") + text(zx::jobIdText(*id));
    if (fault->error().code() == 3063) {
      if (!named.empty()) unknown += (unknown.empty() ? "" : ", ") + named;
      continue;
    }
    // The reason comes from failureReason and falls back to the error's own message when that is
    // empty.
    std::string why = text(zx::failureReason(fault->error()));
    if (why.empty()) why = text(fault->error().message());
    if (!refused.empty()) refused += '\n';
    // Each line names the supervisor by the call's host and port when a host is set, for example
    // "farm:7000 refused jobs 12, 13: locked". With no host it reads "the supervisor refused ...".
    refused += (call.host().isEmpty() ? std::string("the supervisor")
                                      : text(call.host()) + ":" + std::to_string(call.hostPort())) +
               " refused" + (named.empty() ? std::string() : " jobs " + named) + ": " + why;
    // Only the first refusing fault's code is kept for refusal.errorCode.
    if (refusedCode == 0) refusedCode = fault->error().code();
  }
  // Unknown ids outrank refusals: the call gives ZX_E_NOT_FOUND with errorCode 3063, and any
  // refused lines follow the list of ids in the same message.
  if (!unknown.empty()) {
    refusal.errorCode = 3063;
    return refuse(refusal, ZX_E_NOT_FOUND,
                  "no such jobs: " + unknown + (refused.empty() ? "" : "\n" + refused));
  }
  if (refused.empty()) return ZX_OK;
  refusal.errorCode = refusedCode;
  return refuse(refusal, ZX_E_REFUSED, refused);
}

// A selection's command request; ZX_E_INPUT when nothing is named or a
// word is no id.
int buildRequest(const char* selection_json, zx::ZxCommand& request, api::Refusal& refusal) {
  zx::JobSelection selection;
  std::string error;
  // readSelection's error names the key at fault and passes through as the message.
  if (!api::readSelection(selection_json, selection, error)) return refuse(refusal, ZX_E_INPUT, error);
  ZxString why;
  // When building fails, the message is chosen by case: an empty id list gets a fixed hint, and
  // any other failure passes on the builder's own reason.
  if (!zx::buildJobCommand(selection, request, why, true)) {
    // Naming nothing would be read by a supervisor as it pleases (every
    // job, perhaps): it is refused.
    if (selection.ids.count() == 0) return refuse(refusal, ZX_E_INPUT, "selection: name job ids or a filter");
    return refuse(refusal, ZX_E_INPUT, text(why));
  }
  // This is set on every built request before it is sent, whether it came from zx_command or
  // zx_modify.
  request.setRestrictions(false);
  return ZX_OK;
}

// Reads a query and asks the supervisor for its jobs.
int askJobs(ZxCall& call, const char* query_json, zx::ZxJobList& jobs, api::Refusal& refusal) {
  zx::JobinfoSelection selection;
  bool work = false;
  std::string error;
  // A null query_json reads as an empty object, so every setting keeps its default.
  if (!api::readQuery(query_json, selection, work, error)) return refuse(refusal, ZX_E_INPUT, error);
  zx::ZxQuery query;
  ZxString why;
  // The query is built for the call's user.
  if (!zx::buildJobinfoQuery(selection, query, why, call.user)) return refuse(refusal, ZX_E_INPUT, text(why));
  // A true "work" asks for one more field, "agenda", added to the query's field list.
  if (work) query.fieldList().appendNew("agenda", '\0');
  // A failed exchange gives ZX_E_TRANSPORT and leaves refusal untouched here.
  if (!zx::queryJobs(call, query, jobs)) return ZX_E_TRANSPORT;
  return ZX_OK;
}

}  // namespace

extern "C" {

int zx_submit(zx_client* client, const char* jobs_json, char** accepted_json) {
  // The out pointer is checked and cleared before run, so a bad pointer is refused without
  // touching the client, and every later failure leaves *accepted_json null.
  if (!accepted_json) return ZX_E_MISUSE;
  *accepted_json = nullptr;
  return api::run(client, [&](ZxCall& call, api::Refusal& refusal) {
    // Inside run, a null jobs text is a refusal with a message, unlike the null out pointer above.
    if (!jobs_json) return refuse(refusal, ZX_E_MISUSE, "jobs: NULL");
    zx::ZxJobList jobs;
    ZxString error;
    // Reading and the request-size check share one error text. Either one failing gives ZX_E_INPUT
    // before anything is sent.
    if (!zx::readJobs(jobs_json, std::strlen(jobs_json), jobs, error) || !zx::checkRequestSize(jobs, error))
      return refuse(refusal, ZX_E_INPUT, text(error));
    zx::ZxJobList accepted;
    // The answer is the list of jobs the supervisor accepted, not the list that was sent.
    if (!zx::submit(call, jobs, accepted)) return ZX_E_TRANSPORT;
    return handOutJobs(accepted, accepted_json);
  });
}

int zx_jobs(zx_client* client, const char* query_json, char** jobs_json) {
  if (!jobs_json) return ZX_E_MISUSE;
  *jobs_json = nullptr;
  return api::run(client, [&](ZxCall& call, api::Refusal& refusal) {
    zx::ZxJobList jobs;
    // A nonzero status from askJobs is returned as it stands. This pattern relies on ZX_OK being
    // zero, so only success reaches the hand-out.
    if (const int status = askJobs(call, query_json, jobs, refusal)) return status;
    return handOutJobs(jobs, jobs_json);
  });
}

int zx_jobs_table(zx_client* client, const char* query_json, char** table, size_t* size) {
  if (!table || !size) return ZX_E_MISUSE;
  *table = nullptr;
  *size = 0;
  return api::run(client, [&](ZxCall& call, api::Refusal& refusal) {
    zx::ZxJobList jobs;
    if (const int status = askJobs(call, query_json, jobs, refusal)) return status;
    api::OwnedText owned;
    if (!zx::writeJobsTable(jobs, owned)) return ZX_E_NOMEM;
    *size = owned.size();
    *table = owned.release();
    return *table ? ZX_OK : ZX_E_NOMEM;
  });
}

int zx_command(zx_client* client, const char* command, const char* selection_json, char** ids_json) {
  if (!ids_json) return ZX_E_MISUSE;
  *ids_json = nullptr;
  return api::run(client, [&](ZxCall& call, api::Refusal& refusal) {
    // Only rows of kind kCommand pass; a null, unknown or other-kind name is refused with the name
    // quoted.
    const zx::ZxOperation* row = zx::findOperation(command);
    if (!row || row->kind != zx::ZxOperationKind::kCommand)
      return refuse(refusal, ZX_E_INPUT,
                    std::string("'") + (command ? command : "(null)") + "' is not a job command");
    zx::ZxCommand request;
    // The selection is read only after the command row is known, so a bad command name is reported
    // before any selection error.
    if (const int status = buildRequest(selection_json, request, refusal)) return status;
    zx::ZxResult result;
    if (!zx::runJobOperation(call, *row, request, result)) return ZX_E_TRANSPORT;
    return answerResult(call, result, ids_json, refusal);
  });
}

int zx_modify(zx_client* client, const char* selection_json, const char* fields_json, char** ids_json) {
  if (!ids_json) return ZX_E_MISUSE;
  *ids_json = nullptr;
  return api::run(client, [&](ZxCall& call, api::Refusal& refusal) {
    // The fields are read first into the modify request, and then buildRequest adds the selection
    // to the same object.
    if (!fields_json) return refuse(refusal, ZX_E_INPUT, "fields: NULL");
    zx::ZxModifyCommand request;
    ZxString error;
    if (!zx::readModifyJson(fields_json, std::strlen(fields_json), request, error))
      return refuse(refusal, ZX_E_INPUT, text(error));
    if (const int status = buildRequest(selection_json, request, refusal)) return status;
    zx::ZxResult result;
    // The row is looked up by the fixed name "modify".
    if (!zx::runJobOperation(call, *zx::findOperation("modify"), request, result)) return ZX_E_TRANSPORT;
    return answerResult(call, result, ids_json, refusal);
  });
}

int zx_ping(zx_client* client, char** out) {
  if (!out) return ZX_E_MISUSE;
  *out = nullptr;
  return api::run(client, [&](ZxCall& call, api::Refusal&) {
    zx::ZxPing ping;
    if (!zx::pingSupervisor(call, ping)) return ZX_E_TRANSPORT;
    // Absent values appear as JSON null: no redirect gives a null redirected_from, and an unknown
    // clock gives a null clock_offset.
    const json answer = {
        {"supervisor", text(ping.host)},
        {"port", ping.port},
        {"route", zx::sourceName(ping.source)},
        {"redirected_from", ping.redirectedFrom.isEmpty() ? json() : json(text(ping.redirectedFrom))},
        {"clock_offset", ping.clockKnown ? json(ping.offsetSeconds) : json()},
        {"round_trip_ms", ping.roundTripMs}};
    *out = api::handOut(answer.dump(-1, ' ', false, json::error_handler_t::replace));
    return *out ? ZX_OK : ZX_E_NOMEM;
  });
}

}  // extern "C"
