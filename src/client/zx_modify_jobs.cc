// modifyJobs(): a modify command through the command exchange.
#include "client/zx_modify_jobs.h"

#include "client/zx_command_code.h"
#include "client/zx_move_items.h"
#include "client/zx_run_command.h"
#include "model/zx_result.h"

namespace zx {

bool modifyJobs(ZxCall& call, ZxModifyCommand& modify, ZxResult& result) {
  return call.run([&] {
    // The action is set on the record and the same code is also passed as the message tag.
    modify.setAction(ZxCommandCode::kModifyJob);
    return sendCommandRecord(call, ZxCommandCode::kModifyJob, modify, result);
  });
}

bool modifyJobs(ZxModifyCommand& modify, ZxJobIdList& jobIds) {
  return withProcessCall([&](ZxCall& call) {
    return call.run([&] {
      modify.setAction(ZxCommandCode::kModifyJob);
      ZxResult result;
      const bool ok = sendCommandRecord(call, ZxCommandCode::kModifyJob, modify, result);
      // The ids are moved even when the send failed, as in the other command operations; the
      // answer stays sendCommandRecord()'s.
      moveListItems<ZxJobIdList, ZxJobId>(result.jobIdList(), jobIds);
      return ok;
    });
  });
}

}  // namespace zx
