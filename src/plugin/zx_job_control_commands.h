// The twelve job control commands: zxremove, zxmodify, zxkill, zxretire,
// zxinterrupt, zxpreempt, zxblock, zxunblock, zxsuspend, zxresume,
// zxrequeue and zxretry.
#pragma once

#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>

namespace zx {

// Every class here only declares creator and doIt. The ZX_JOB_CONTROL macro defines both, and doIt
// forwards to runJobControl with the class's row.
class zxRemove : public MPxCommand {
 public:
  // Returns the object from new (std::nothrow), so null when allocation fails.
  static void* creator();
  // Reads job ids and filters from argument 0 on, sends them with removeJobs and answers the
  // affected ids.
  MStatus doIt(const MArgList& args) override;
};

// The only row whose argument 0 is a modify hash; its job ids start at argument 1.
class zxModify : public MPxCommand {
 public:
  static void* creator();
  MStatus doIt(const MArgList& args) override;
};

// Sent with killJobs.
class zxKill : public MPxCommand {
 public:
  static void* creator();
  MStatus doIt(const MArgList& args) override;
};

class zxRetire : public MPxCommand {
 public:
  static void* creator();
  MStatus doIt(const MArgList& args) override;
};

// Sent with interruptJobs.
class zxInterrupt : public MPxCommand {
 public:
  static void* creator();
  MStatus doIt(const MArgList& args) override;
};

class zxPreempt : public MPxCommand {
 public:
  static void* creator();
  MStatus doIt(const MArgList& args) override;
};

// Sent with blockJobs, and zxUnblock with unblockJobs.
class zxBlock : public MPxCommand {
 public:
  static void* creator();
  MStatus doIt(const MArgList& args) override;
};

class zxUnblock : public MPxCommand {
 public:
  static void* creator();
  MStatus doIt(const MArgList& args) override;
};

// Sent with suspendJobs, and zxResume with resumeJobs.
class zxSuspend : public MPxCommand {
 public:
  static void* creator();
  MStatus doIt(const MArgList& args) override;
};

class zxResume : public MPxCommand {
 public:
  static void* creator();
  MStatus doIt(const MArgList& args) override;
};

class zxRequeue : public MPxCommand {
 public:
  static void* creator();
  MStatus doIt(const MArgList& args) override;
};

// Sent with retryJobs.
class zxRetry : public MPxCommand {
 public:
  static void* creator();
  MStatus doIt(const MArgList& args) override;
};

}  // namespace zx
