// The local setup commands: zxjobconfig, zxjobtypeavailable, zxjobflagint.
#pragma once

#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>

namespace zx {

class zxJobconfig : public MPxCommand {
 public:
  // Must match the MEL name the command table registers, since ZxGuarded reads it for its "<name>:
  // ..." error lines.
  static const char* commandName() { return "zxjobconfig"; }
  static void* creator();
  MStatus doIt(const MArgList& args) override;
};

class zxJobtypeavailable : public MPxCommand {
 public:
  // Takes no arguments and answers a string array, empty when no type is installed.
  static const char* commandName() { return "zxjobtypeavailable"; }
  static void* creator();
  MStatus doIt(const MArgList& args) override;
};

class zxJobflagint : public MPxCommand {
 public:
  // Answers an integer result, the job flag bits of argument 0.
  static const char* commandName() { return "zxjobflagint"; }
  static void* creator();
  MStatus doIt(const MArgList& args) override;
};

}  // namespace zx
