// The operation table, the status flags and the text filters.
#include "commands/zx_operations.h"

#include <cstring>

#include "client/zx_job_operations.h"
#include "client/zx_modify_jobs.h"
#include "model/zx_modify_command.h"

namespace zx {

const ZxOperation* findOperation(const char* name) {
  if (!name) return nullptr;
  for (const ZxOperation& row : kOperations)
    if (std::strcmp(row.name, name) == 0) return &row;
  return nullptr;
}

const ZxOperation* findMelOperation(const char* melName) {
  if (!melName) return nullptr;
  for (const ZxOperation& row : kOperations)
    if (std::strcmp(row.melName, melName) == 0) return &row;
  return nullptr;
}

bool runJobOperation(ZxCall& call, const ZxOperation& row, ZxCommand& command, ZxResult& result) {
  switch (row.kind) {
    case ZxOperationKind::kCommand:
      return runJobCommand(call, row.code, command, result);
    case ZxOperationKind::kModify:
      // A modify row is only ever run with the modify request built for it.
      if (ZxModifyCommand* modify = dynamic_cast<ZxModifyCommand*>(&command))
        return modifyJobs(call, *modify, result);
      break;
    case ZxOperationKind::kSubmit:
    case ZxOperationKind::kQuery:
    case ZxOperationKind::kPreflight:
      break;
  }
  ZxErr error(ZxErr::kFreeText);
  error.setValue("ERROR", ZxString(row.name).append(" is not a job command"));
  call.fail(error);
  return false;
}

}  // namespace zx
