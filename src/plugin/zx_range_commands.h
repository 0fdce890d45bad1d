// The frame range commands: zxrangesplit, zxrangechunk, zxgenframes, zxgenchunks.
#pragma once

#include <maya/MArgList.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>

namespace zx {

// doIt() joins the texts of all string-array arguments with commas and expands them into single
// frames, answered as one string array.
class zxRangesplit : public MPxCommand {
 public:
  static const char* commandName() { return "zxrangesplit"; }
  static void* creator();
  MStatus doIt(const MArgList& args) override;
};

// The first element of each array is the chunk size, and the last array's size wins; the other
// elements are the ranges to cut.
class zxRangechunk : public MPxCommand {
 public:
  static const char* commandName() { return "zxrangechunk"; }
  static void* creator();
  MStatus doIt(const MArgList& args) override;
};

// Same frames as zxrangesplit, each answered as a "{name x}" hash after a leading "array".
class zxGenframes : public MPxCommand {
 public:
  static const char* commandName() { return "zxgenframes"; }
  static void* creator();
  MStatus doIt(const MArgList& args) override;
};

// Same chunks as zxrangechunk, shaped like zxgenframes.
class zxGenchunks : public MPxCommand {
 public:
  static const char* commandName() { return "zxgenchunks"; }
  static void* creator();
  MStatus doIt(const MArgList& args) override;
};

}  // namespace zx
