// The package string commands: zxpack and zxunpack.
#pragma once

#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>

namespace zx {

// Registered under commandName() with creator(); doIt() builds one package string, where a leading
// one-element type array only chooses the brackets.
class zxPackageString : public MPxCommand {
 public:
  static const char* commandName() { return "zxpack"; }
  static void* creator();
  MStatus doIt(const MArgList& args) override;
};

// doIt() reads only argument 0 and answers the level's type word, then each element read from it.
class zxUnPackageString : public MPxCommand {
 public:
  static const char* commandName() { return "zxunpack"; }
  static void* creator();
  MStatus doIt(const MArgList& args) override;
};

}  // namespace zx
