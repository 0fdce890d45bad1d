// submit(): completion, the request and the reading of the answer.
#include "client/zx_submit.h"

#include "client/zx_job_completion.h"
#include "client/zx_move_items.h"
#include "client/zx_reply_checks.h"
#include "config/zx_env_snapshot.h"
#include "message/zx_protocol.h"
#include "net/zx_client.h"
#include "net/zx_request.h"

namespace zx {

bool submit(ZxCall& call, ZxJobList& jobs, ZxJobList& accepted) {
  return call.run([&] {
    ZxClient client;
    call.prepare(client);
    const ZxEnvSnapshot env;
    const ZxString templatePath = submitTemplatePath(env);
    const ZxString& parent = env.get("ZXJOBID");
    const ZxString& group = env.get("ZXPGRPID");
    ZxJobTypeMemo types;
    for (int i = 0; i < jobs.count(); ++i) {
      ZxJob* job = jobs.get(i);
      if (!job) continue;
      if (!parent.isEmpty()) job->setPid(parent.toInt());
      if (!group.isEmpty()) job->setPgrp(group.toInt());
      completeJob(*job, templatePath, &types);
    }

    ZxRequest request(ZxRequestTag::kSubmit, &jobs);
    ZxMessage reply;
    const bool reached = client.callSupervisor(request.message(), reply);
    call.noteHost(client.lastHost(), client.lastPort());
    if (!reached) {
      zxreply::setErrorFromClient(call, client);
      return false;
    }
    if (reply.tag() == ZxReplyTag::kSubmitRefused || reply.tag() == ZxReplyTag::kRefused) {
      zxreply::setErrorFromReply(call, reply);
      return false;
    }
    zxreply::Check check = zxreply::Check::kOk;
    ZxJobList* answer = zxreply::contentAs<ZxJobList>(reply, &check);
    if (!answer) {
      zxreply::setError(call, check, reply, "list");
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
