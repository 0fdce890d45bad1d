// runCommand(): the code check, the bump form, and the reading of new and
// old answers.
#include "client/zx_run_command.h"

#include "client/zx_command_code.h"
#include "client/zx_move_items.h"
#include "client/zx_reply_checks.h"
#include "model/zx_bump_command.h"
#include "model/zx_job_id_list.h"
#include "model/zx_work_id.h"
#include "net/zx_client.h"
#include "net/zx_request.h"
#include "util/zx_log.h"

namespace zx {

namespace {

// An old supervisor's bare list, moved into `target`.
template <class List, class Item>
bool takeBareList(ZxCall& call, const ZxMessage& reply, List& target) {
  replycheck::Check check = replycheck::Check::kOk;
  List* list = replycheck::contentAs<List>(reply, &check);
  if (!list) {
    replycheck::reportFailedCheck(call, check, reply, "report");
    return false;
  }
  moveListItems<List, Item>(*list, target);
  return true;
}

}  // namespace

bool sendCommandRecord(ZxCall& call, int tag, ZxPack& record, ZxResult& result) {
  ZxClient client;
  call.prepare(client);
  ZxRequest request(tag, &record);
  ZxMessage reply;
  const bool reached = client.callSupervisor(request.message(), reply);
  call.noteHost(client.lastHost(), client.lastPort());
  if (!reached) {
    replycheck::setErrorFromClient(call, client);
    return false;
  }
  if (reply.tag() == ZxReplyTag::kSubmitRefused || reply.tag() == ZxReplyTag::kRefused) {
    // A refusal says why in its content; one without content is an answer
    // without content like any other, with its line.
    if (reply.content())
      replycheck::setErrorFromReply(call, reply);
    else
      replycheck::reportFailedCheck(call, replycheck::Check::kBlank, reply, "report");
    return false;
  }
  if (reply.version() > kLastBareListVersion) {
    replycheck::Check check = replycheck::Check::kOk;
    ZxResult* answer = replycheck::contentAs<ZxResult>(reply, &check);
    if (!answer) {
      replycheck::reportFailedCheck(call, check, reply, "report");
      return false;
    }
    result = *answer;
    return true;
  }
  if (reply.contentType() == ZxJobIdList::kClassNumber)
    return takeBareList<ZxJobIdList, ZxJobId>(call, reply, result.jobIdList());
  if (reply.contentType() == ZxWorkIdList::kClassNumber)
    return takeBareList<ZxWorkIdList, ZxWorkId>(call, reply, result.workIdList());
  return true;  // an old answer of any other kind carries nothing to read
}

bool runCommandInCall(ZxCall& call, ZxCommand& command, ZxResult& result) {
  const int code = command.action();
  if (!isAcceptedCommand(code)) {
    ZxLog& log = ZxLog::log();
    log.lock();
    log.stamp() << "ERROR: unknown command: " << code << "\n";
    log.unlock();
    ZxErr error(ZxErr::kFreeText);
    error.setValue("ERROR", ZxString("unknown command: ").appendInt(code));
    call.fail(error);
    return false;
  }
  if (code == ZxCommandCode::kBumpUp || code == ZxCommandCode::kBumpDown) {
    ZxBumpCommand bump(command);
    bump.setDirection(code == ZxCommandCode::kBumpUp ? 1 : 2);
    return sendCommandRecord(call, ZxCommandCode::kBumpJob, bump, result);
  }
  return sendCommandRecord(call, code, command, result);
}

bool runCommand(ZxCall& call, ZxCommand& command, ZxResult& result) {
  return call.run([&] { return runCommandInCall(call, command, result); });
}

bool runCommand(ZxCommand& command, ZxResult& result) {
  return withProcessCall([&](ZxCall& call) { return runCommand(call, command, result); });
}

}  // namespace zx
