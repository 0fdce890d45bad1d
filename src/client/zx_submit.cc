// submit(): completion, the request and the reading of the answer.
#include "client/zx_submit.h"

#include "client/zx_job_completion.h"
#include "client/zx_move_items.h"
#include "client/zx_reply_checks.h"
#include "message/zx_protocol.h"
#include "net/zx_client.h"
#include "net/zx_request.h"

namespace zx {

bool submit(ZxCall& call, ZxJobList& jobs, ZxJobList& accepted) {
  return call.run([&] {
    ZxClient client;
    call.prepare(client);
    // The same completion a preflight shows (client/zx_preflight.h).
    completeSubmission(jobs);

    ZxRequest request(ZxRequestTag::kSubmit, &jobs);
    ZxMessage reply;
    const bool reached = client.callSupervisor(request.message(), reply);
    call.noteHost(client.lastHost(), client.lastPort());
    if (!reached) {
      replycheck::setErrorFromClient(call, client);
      return false;
    }
    if (reply.tag() == ZxReplyTag::kSubmitRefused || reply.tag() == ZxReplyTag::kRefused) {
      replycheck::setErrorFromReply(call, reply);
      return false;
    }
    replycheck::Check check = replycheck::Check::kOk;
    ZxJobList* answer = replycheck::contentAs<ZxJobList>(reply, &check);
    if (!answer) {
      replycheck::setError(call, check, reply, "list");
      return false;
    }
    moveListItems<ZxJobList, ZxJob>(*answer, accepted);
    return true;
  });
}

bool submit(ZxJobList& jobs, ZxJobList& accepted) {
  return withProcessCall([&](ZxCall& call) { return submit(call, jobs, accepted); });
}

}  // namespace zx
