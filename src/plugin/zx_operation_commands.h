// The MEL commands of the operation table (commands/zx_operations.h), one
// class per row: the twelve job control commands (zxremove, zxmodify,
// zxkill, ... zxretry), zxjobinfo, zxsubmit and zxpreflight. Each reads its arguments
// the way its row's kind asks and runs the row's client operation; the
// classes differ only in their row.
#pragma once

#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>

#include <cstddef>
#include <new>

#include "commands/zx_operations.h"

namespace zx {

// Runs the MEL command of `row` with `args`.
MStatus runOperationCommand(const ZxOperation& row, const MArgList& args);

template <size_t Row>
class zxOperationCommand : public MPxCommand {
  static_assert(Row < kOperationCount, "a row of the operation table");

 public:
  static const char* commandName() { return kOperations[Row].melName; }
  static void* creator() { return new (std::nothrow) zxOperationCommand; }
  MStatus doIt(const MArgList& args) override { return runOperationCommand(kOperations[Row], args); }
};

// The commands by their MEL names.
using zxRemove = zxOperationCommand<operationIndex("zxremove")>;
using zxModify = zxOperationCommand<operationIndex("zxmodify")>;
using zxKill = zxOperationCommand<operationIndex("zxkill")>;
using zxRetire = zxOperationCommand<operationIndex("zxretire")>;
using zxInterrupt = zxOperationCommand<operationIndex("zxinterrupt")>;
using zxPreempt = zxOperationCommand<operationIndex("zxpreempt")>;
using zxBlock = zxOperationCommand<operationIndex("zxblock")>;
using zxUnblock = zxOperationCommand<operationIndex("zxunblock")>;
using zxSuspend = zxOperationCommand<operationIndex("zxsuspend")>;
using zxResume = zxOperationCommand<operationIndex("zxresume")>;
using zxRequeue = zxOperationCommand<operationIndex("zxrequeue")>;
using zxRetry = zxOperationCommand<operationIndex("zxretry")>;
using zxJobinfo = zxOperationCommand<operationIndex("zxjobinfo")>;
using zxSubmit = zxOperationCommand<operationIndex("zxsubmit")>;
using zxPreflight = zxOperationCommand<operationIndex("zxpreflight")>;

}  // namespace zx
