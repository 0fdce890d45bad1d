// The plug-in's 25 MEL commands in registration order, each with its creator.
#pragma once

namespace zx {

// A command's creator, of the type MFnPlugin::registerCommand takes: it
// returns a new command object. Spelt out here rather than taken from
// MFnPlugin.h, which only the entry points' file includes.
using ZxCommandCreator = void* (*)();

struct ZxCommandEntry {
  const char* melName;
  ZxCommandCreator creator;
};

// The table and its length (25).
const ZxCommandEntry* zxCommandTable();
int zxCommandCount();

}  // namespace zx
