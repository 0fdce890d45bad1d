// zxarchivejob: a job hash written to a file in the binary form.
#pragma once

#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>

namespace zx {

class zxArchivejob : public MPxCommand {
 public:
  static const char* commandName() { return "zxarchivejob"; }
  static void* creator();
  MStatus doIt(const MArgList& args) override;
};

}  // namespace zx
