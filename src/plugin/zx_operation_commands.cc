// The operation table's MEL commands. A job control command reads its job
// ids and filters (plugin/zx_job_arguments.h) into a command record, sends
// it with its row's client operation, and answers the ids of the jobs the
// supervisor reports as affected, in the supervisor's order: "12" for a
// whole job, "13.2" for a subjob. zxmodify first reads its modify hash
// (argument 0) and takes its job ids from argument 1 on. zxjobinfo asks
// for jobs and answers their hashes; zxsubmit sends job hashes and answers
// the accepted jobs' hashes with their ids.
#include "plugin/zx_operation_commands.h"

#include <maya/MString.h>

#include <memory>

#include "client/zx_job_query.h"
#include "client/zx_last_error.h"
#include "client/zx_submit.h"
#include "commands/zx_job_hash.h"
#include "commands/zx_job_selection.h"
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

// zxsubmit jobhash...: one job per hash (a string array gives one job per
// element), submitted as one list; the answer is the accepted jobs' hashes
// with the ids the supervisor gave them, in its order.
MStatus runSubmit(const MArgList& args) {
  if (args.length() == 0) {
    MPxCommand::displayError("at least one job must be specified.");
    return MStatus::kFailure;
  }
  ZxStringList hashes;
  argumentWords(args, 0, hashes);
  ZxJobList jobs;
  for (int i = 0; i < hashes.count(); ++i) {
    // A job whose agenda or package would be misread is refused before any
    // job is sent, rather than submitted without them.
    ZxString malformed;
    if (!checkJobHash(*hashes.get(i), malformed)) {
      showCommandError(malformed);
      return MStatus::kFailure;
    }
    ZxJob* job = hashToJob(*hashes.get(i));
    if (!job) return MStatus::kFailure;  // out of memory: the command boundary says so
    jobs.append(job);
  }
  ZxJobList accepted;
  if (!submit(jobs, accepted)) {
    showSubmitFailure();
    return MStatus::kFailure;
  }
  answerJobs(accepted);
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
  }
  return MStatus::kFailure;
}

}  // namespace zx
