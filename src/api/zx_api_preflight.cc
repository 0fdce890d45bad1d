// The C API's preflight: zx_preflight, the jobs read as zx_submit reads
// them, completed and checked as a submission would complete them, and the
// report handed out as JSON. Nothing is sent.
#include <cstring>
#include <string>

#include "api/zx_api_client.h"
#include "api/zx_api_json.h"
#include "commands/zx_job_input.h"
#include "commands/zx_preflight_jobs.h"
#include "commands/zx_preflight_report.h"

namespace api = zx::api;
using zx::ZxCall;
using zx::ZxString;

extern "C" {

int zx_preflight(zx_client* client, const char* jobs_json, char** report_json) {
  if (!report_json) return ZX_E_MISUSE;
  *report_json = nullptr;
  return api::run(client, [&](ZxCall& call, api::Refusal& refusal) {
    if (!jobs_json) {
      refusal.status = ZX_E_MISUSE;
      refusal.line = "jobs: NULL";
      return ZX_E_MISUSE;
    }
    zx::ZxJobList jobs;
    ZxString error;
    // A list too large for one request is a finding of the report, not a
    // refusal: the report says which job it is.
    if (!zx::readJobs(jobs_json, std::strlen(jobs_json), jobs, error)) {
      refusal.status = ZX_E_INPUT;
      refusal.line = std::string(error.c_str(), static_cast<size_t>(error.length()));
      return ZX_E_INPUT;
    }
    zx::ZxPreflightReport report;
    if (!zx::runPreflight(call, jobs, report)) return ZX_E_TRANSPORT;
    api::OwnedText owned;
    if (!zx::writePreflightJson(report, owned, false)) return ZX_E_NOMEM;
    *report_json = owned.release();
    return *report_json ? ZX_OK : ZX_E_NOMEM;
  });
}

}  // extern "C"
