// The command name table and the accepted codes.
#include "client/zx_command_code.h"

#include <cstring>

namespace zx {

namespace {

// One row of the name table: the exact text a client interface uses and the code it stands for.
struct Named {
  const char* name;
  int code;
};

const Named kNames[] = {
    {"ZX_COMMAND_REMOVE_JOB", ZxCommandCode::kRemoveJob},
    {"ZX_COMMAND_KILL_JOB", ZxCommandCode::kKillJob},
    {"ZX_COMMAND_PREEMPT_JOB", ZxCommandCode::kPreemptJob},
    {"ZX_COMMAND_BLOCK_JOB", ZxCommandCode::kBlockJob},
    {"ZX_COMMAND_MODIFY_JOB", ZxCommandCode::kModifyJob},
    {"ZX_COMMAND_UNBLOCK_JOB", ZxCommandCode::kUnblockJob},
    {"ZX_COMMAND_SUSPEND_JOB", ZxCommandCode::kSuspendJob},
    {"ZX_COMMAND_RESUME_JOB", ZxCommandCode::kResumeJob},
    {"ZX_COMMAND_REQUEUE_JOB", ZxCommandCode::kRequeueJob},
    {"ZX_COMMAND_RETRY_JOB", ZxCommandCode::kRetryJob},
    {"ZX_COMMAND_RESUBMIT_JOB", ZxCommandCode::kResubmitJob},
    {"ZX_COMMAND_BUMP_JOB", ZxCommandCode::kBumpJob},
    {"ZX_COMMAND_MIGRATE_JOB", ZxCommandCode::kMigrateJob},
    {"ZX_COMMAND_SHOVE_JOB", ZxCommandCode::kShoveJob},
    {"ZX_COMMAND_FAIL_JOB", ZxCommandCode::kFailJob},
    {"ZX_COMMAND_RETIRE_JOB", ZxCommandCode::kRetireJob},
    {"ZX_COMMAND_RESET_JOB", ZxCommandCode::kResetJob},
    {"ZX_COMMAND_RETRY_WORK", ZxCommandCode::kRetryWork},
    {"ZX_COMMAND_KILL_WORK", ZxCommandCode::kKillWork},
    {"ZX_COMMAND_INTERRUPT_WORK", ZxCommandCode::kInterruptWork},
    {"ZX_COMMAND_PREEMPT_WORK", ZxCommandCode::kPreemptWork},
    {"ZX_COMMAND_BLOCK_WORK", ZxCommandCode::kBlockWork},
    {"ZX_COMMAND_MODIFY_WORK", ZxCommandCode::kModifyWork},
    {"ZX_COMMAND_UNBLOCK_WORK", ZxCommandCode::kUnblockWork},
    {"ZX_COMMAND_SUSPEND_WORK", ZxCommandCode::kSuspendWork},
    {"ZX_COMMAND_RESUME_WORK", ZxCommandCode::kResumeWork},
    {"ZX_COMMAND_REQUEUE_WORK", ZxCommandCode::kRequeueWork},
    {"ZX_COMMAND_COMPLETE_WORK", ZxCommandCode::kCompleteWork},
    {"ZX_COMMAND_RETIRE_WORK", ZxCommandCode::kRetireWork},
};

}  // namespace

// A linear search over the table. The length test rejects any name that is longer or shorter than
// an entry before the text is compared, so "ZX_COMMAND_KILL_JOB_X" matches nothing. An unknown
// name returns 0, which is how callers tell it apart.
int commandCode(const ZxString& name) {
  for (const Named& entry : kNames)
    if (static_cast<size_t>(name.length()) == std::strlen(entry.name) && name == entry.name)
      return entry.code;
  return 0;
}

// Among the job codes, this list holds kInterruptJob, kBumpUp, kBumpDown and kCallback, which the
// name table lacks, so commandCode() never yields them from a name. Every work-level code is left
// to isWorkCommand().
bool isAcceptedCommand(int code) {
  switch (code) {
    case ZxCommandCode::kRemoveJob:
    case ZxCommandCode::kKillJob:
    case ZxCommandCode::kInterruptJob:
    case ZxCommandCode::kPreemptJob:
    case ZxCommandCode::kBlockJob:
    case ZxCommandCode::kModifyJob:
    case ZxCommandCode::kUnblockJob:
    case ZxCommandCode::kSuspendJob:
    case ZxCommandCode::kResumeJob:
    case ZxCommandCode::kRequeueJob:
    case ZxCommandCode::kRetryJob:
    case ZxCommandCode::kResubmitJob:
    case ZxCommandCode::kBumpJob:
    case ZxCommandCode::kMigrateJob:
    case ZxCommandCode::kShoveJob:
    case ZxCommandCode::kFailJob:
    case ZxCommandCode::kRetireJob:
    case ZxCommandCode::kResetJob:
    case ZxCommandCode::kBumpUp:
    case ZxCommandCode::kBumpDown:
    case ZxCommandCode::kCallback:
      return true;
    default:
      return isWorkCommand(code);
  }
}

}  // namespace zx
