// zxversion: answers the client library version text.
#pragma once

#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>

namespace zx {

class zxVersion : public MPxCommand {
 public:
  static const char* commandName() { return "zxversion"; }
  static void* creator();
  MStatus doIt(const MArgList& args) override;
};

}  // namespace zx
