// queryJobs(): the request and the reading of the answer.
#include "client/zx_job_query.h"

#include "client/zx_client_overrides.h"
#include "client/zx_last_error.h"
#include "client/zx_move_items.h"
#include "client/zx_operation_guard.h"
#include "client/zx_reply_checks.h"
#include "message/zx_protocol.h"
#include "net/zx_client.h"
#include "net/zx_request.h"

namespace zx {

bool queryJobs(ZxQuery& query, ZxJobList& jobs) {
  return guardedOperation([&] {
    ZxClient client;
    applyOverrides(client);
    ZxRequest request(ZxRequestTag::kQuery, &query);
    ZxMessage reply;
    if (!client.callSupervisor(request.message(), reply)) {
      zxreply::writeError("ERROR: unable to contact supervisor.");
      zxreply::setLastErrorFromClient(client);
      return false;
    }
    if (reply.tag() == ZxReplyTag::kRefused) {
      fillLastErrorFromReply(reply);
      return false;
    }
    zxreply::Check check = zxreply::Check::kOk;
    ZxJobList* answer = zxreply::contentAs<ZxJobList>(reply, &check);
    if (!answer) {
      zxreply::reportFailedCheck(check, reply, "list");
      return false;
    }
    moveListItems<ZxJobList, ZxJob>(*answer, jobs);
    return true;
  });
}

}  // namespace zx
