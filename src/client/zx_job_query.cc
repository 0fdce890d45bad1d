// queryJobs(): the request and the reading of the answer.
#include "client/zx_job_query.h"

#include "client/zx_move_items.h"
#include "client/zx_reply_checks.h"
#include "message/zx_protocol.h"
#include "net/zx_client.h"
#include "net/zx_request.h"

namespace zx {

bool queryJobs(ZxCall& call, ZxQuery& query, ZxJobList& jobs) {
  return call.run([&] {
    ZxClient client;
    // The client takes its settings from the call before anything is sent.
    call.prepare(client);
    ZxRequest request(ZxRequestTag::kQuery, &query);
    ZxMessage reply;
    const bool reached = client.callSupervisor(request.message(), reply);
    // The host and port are noted before the outcome is checked, so a failed contact still records
    // where it was tried.
    call.noteHost(client.lastHost(), client.lastPort());
    if (!reached) {
      call.writeErrorLine("ERROR: unable to contact supervisor.");
      replycheck::setErrorFromClient(call, client);
      return false;
    }
    // A refusal is checked first because it carries an error, not a list.
    if (reply.tag() == ZxReplyTag::kRefused) {
      replycheck::setErrorFromReply(call, reply);
      return false;
    }
    replycheck::Check check = replycheck::Check::kOk;
    // contentAs() sets `check` to the reason it gave null (blank or wrong class), which
    // reportFailedCheck() turns into the line and code.
    ZxJobList* answer = replycheck::contentAs<ZxJobList>(reply, &check);
    if (!answer) {
      replycheck::reportFailedCheck(call, check, reply, "list");
      return false;
    }
    // Only on full success are the jobs appended to the caller's list.
    moveListItems<ZxJobList, ZxJob>(*answer, jobs);
    return true;
  });
}

bool queryJobs(ZxQuery& query, ZxJobList& jobs) {
  return withProcessCall([&](ZxCall& call) { return queryJobs(call, query, jobs); });
}

}  // namespace zx
