// The operation table's MEL commands. A job control command reads its job
// ids and filters (plugin/zx_job_arguments.h) into a command record, sends
// it with its row's client operation, and answers the ids of the jobs the
// supervisor reports as affected, in the supervisor's order: "12" for a
// whole job, "13.2" for a subjob. zxmodify first reads its modify hash
// (argument 0) and takes its job ids from argument 1 on. zxjobinfo asks
// for jobs and answers their hashes; zxsubmit sends job hashes and answers
// the accepted jobs' hashes with their ids; zxpreflight takes zxsubmit's
// arguments, sends nothing, and answers the preflight report.
#include "plugin/zx_operation_commands.h"

#include <maya/MGlobal.h>
#include <maya/MString.h>

#include <memory>

#include "client/zx_job_query.h"
#include "client/zx_last_error.h"
#include "client/zx_submit.h"
#include "commands/zx_job_hash.h"
#include "commands/zx_job_selection.h"
#include "commands/zx_preflight_jobs.h"
#include "commands/zx_preflight_report.h"
#include "model/zx_job.h"
#include "model/zx_job_id_list.h"
#include "model/zx_modify_command.h"
#include "model/zx_query.h"
#include "plugin/zx_argument_words.h"
#include "plugin/zx_command_replies.h"
#include "plugin/zx_job_arguments.h"
#include "plugin/zx_jobinfo_query.h"
#include "util/zx_string.h"

namespace zx {

namespace {

MString melText(const ZxString& s) { return MString(s.c_str(), s.length()); }

// Sets the result to the hashes of `jobs`, in order.
void answerJobs(ZxJobList& jobs) {
  setEmptyListResult();
  forEachJobHash(jobs, [](const ZxString& hash) { MPxCommand::appendToResult(melText(hash)); });
}

// Sends the request with the row's operation and answers the affected ids.
// The plug-in's calls take every option from zx.conf; a failure leaves its
// reason in the last error, as the commands have always shown it.
MStatus sendJobCommand(const ZxOperation& row, ZxCommand& request) {
  request.setRestrictions(false);
  ZxResult result;
  if (!withProcessCall([&](ZxCall& call) { return runJobOperation(call, row, request, result); })) {
    showSupervisorFailure();
    return MStatus::kFailure;
  }
  setEmptyListResult();
  const ZxJobIdList& affected = result.jobIdList();
  for (int i = 0; i < affected.count(); ++i) {
    const ZxJobId* id = affected.get(i);
    if (!id) continue;
    MPxCommand::appendToResult(melText(jobIdText(*id)));
  }
  return MStatus::kSuccess;
}

MStatus runJobControl(const ZxOperation& row, const MArgList& args) {
  MStatus answer;
  if (row.kind == ZxOperationKind::kModify) {
    const MString hash = args.asString(0);
    std::unique_ptr<ZxModifyCommand> request(
        hashToModifyRequest(ZxString(hash.asChar(), static_cast<int>(hash.length()))));
    if (!request) return MStatus::kFailure;  // out of memory: the command boundary says so
    if (!readJobArguments(args, 1, *request, row.melName, answer)) return answer;
    return sendJobCommand(row, *request);
  }
  ZxCommand request;
  if (!readJobArguments(args, 0, request, row.melName, answer)) return answer;
  return sendJobCommand(row, request);
}

// zxjobinfo [options] [job ids]: the jobs the supervisor finds, one job
// hash each (with a "subjobs" element under -long).
MStatus runJobinfo(const MArgList& args) {
  ZxStringList words;
  argumentWords(args, 0, words);
  ZxQuery query;
  MStatus answer;
  if (!readJobinfoQuery(words, query, answer)) return answer;
  ZxJobList jobs;
  if (!queryJobs(query, jobs)) {
    showSupervisorFailure();
    return MStatus::kFailure;
  }
  answerJobs(jobs);
  return MStatus::kSuccess;
}

// The jobs of zxsubmit's and zxpreflight's arguments: one job per hash (a
// string array gives one job per element). False, with the answer the
// command gives, when there is none or a hash is refused.
bool readJobHashes(const MArgList& args, ZxJobList& jobs, MStatus& answer) {
  answer = MStatus::kFailure;
  if (args.length() == 0) {
    MPxCommand::displayError("at least one job must be specified.");
    return false;
  }
  ZxStringList hashes;
  argumentWords(args, 0, hashes);
  for (int i = 0; i < hashes.count(); ++i) {
    // A job whose agenda or package would be misread is refused before any
    // job is sent, rather than submitted without them.
    ZxString malformed;
    if (!checkJobHash(*hashes.get(i), malformed)) {
      showCommandError(malformed);
      return false;
    }
    ZxJob* job = hashToJob(*hashes.get(i));
    if (!job) return false;  // out of memory: the command boundary says so
    jobs.append(job);
  }
  answer = MStatus::kSuccess;
  return true;
}

// zxsubmit jobhash...: the jobs submitted as one list; the answer is the
// accepted jobs' hashes with the ids the supervisor gave them, in its order.
MStatus runSubmit(const MArgList& args) {
  ZxJobList jobs;
  MStatus answer;
  if (!readJobHashes(args, jobs, answer)) return answer;
  ZxJobList accepted;
  if (!submit(jobs, accepted)) {
    showSubmitFailure();
    return MStatus::kFailure;
  }
  answerJobs(accepted);
  return MStatus::kSuccess;
}

// zxpreflight jobhash...: the jobs as zxsubmit would complete and send
// them, and nothing sent. The answer is the preflight report as a package
// string (commands/zx_preflight_report.h); each finding is also shown in
// the Script Editor: errors as errors, warnings as warnings, notes as
// information. Findings are no failure of the command: a script reads them
// from the report.
MStatus runPreflightCommand(const MArgList& args) {
  ZxJobList jobs;
  MStatus answer;
  if (!readJobHashes(args, jobs, answer)) return answer;
  ZxPreflightReport report;
  if (!withProcessCall([&](ZxCall& call) { return runPreflight(call, jobs, report); })) {
    showSubmitFailure();
    return MStatus::kFailure;
  }
  const ZxString package = preflightPackage(report);
  if (package.isEmpty()) return MStatus::kFailure;  // out of memory: the command boundary says so
  for (size_t i = 0; i < report.jobs.size(); ++i)
    for (const ZxFinding& finding : report.jobs[i].findings) {
      const std::string line = findingLine(report, i, finding);
      const MString message(line.c_str(), static_cast<int>(line.size()));
      if (finding.level == ZxFindingLevel::kError)
        MGlobal::displayError(message);
      else if (finding.level == ZxFindingLevel::kWarning)
        MGlobal::displayWarning(message);
      else
        MGlobal::displayInfo(message);
    }
  MPxCommand::setResult(melText(package));
  return MStatus::kSuccess;
}

}  // namespace

MStatus runOperationCommand(const ZxOperation& row, const MArgList& args) {
  switch (row.kind) {
    case ZxOperationKind::kCommand:
    case ZxOperationKind::kModify:
      return runJobControl(row, args);
    case ZxOperationKind::kQuery:
      return runJobinfo(args);
    case ZxOperationKind::kSubmit:
      return runSubmit(args);
    case ZxOperationKind::kPreflight:
      return runPreflightCommand(args);
  }
  return MStatus::kFailure;
}

}  // namespace zx
