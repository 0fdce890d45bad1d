// Maya modules and the plug-in search path, as Maya applies them at start-up.
//
// MAYA_MODULE_PATH names folders (separated by ':') that hold module files
// (*.mod). A module file holds entries: a line
//
//   + [MAYAVERSION:2008] [PLATFORM:linux] NAME VERSION PATH
//
// starts one (a "-" in place of "+" disables it; PATH is relative to the
// module file's folder unless absolute), and the lines after it, up to the
// next entry, belong to it:
//
//   VAR = value      sets VAR              VAR := path     sets VAR to PATH/path
//   VAR += value     appends to VAR        VAR +:= path    appends PATH/path to VAR
//   plug-ins: dir    the module's plug-in folder instead of PATH/plug-ins
//   scripts: dir     the module's script folder instead of PATH/scripts
//
// Appending joins with ':' (the platform's path separator); a variable that
// is unset or empty is set instead. An entry applies when its
// MAYAVERSION and PLATFORM, where given, are the host's; the first entry of a
// module name wins. Applying a module appends its plug-in folder to
// MAYA_PLUG_IN_PATH and its script folder to MAYA_SCRIPT_PATH, then applies
// its environment lines in order. Lines starting with "//" or "#" and blank
// lines are skipped.
#pragma once

#include <string>

namespace mel {

// The host's platform name in module files ("linux", "win64", "mac") and the Maya
// version it stands for (from the API version: 200800 is 2008, 20200000 2020).
const char* modulePlatform();
std::string mayaVersionOf(long apiVersion);

// Reads the module files of MAYA_MODULE_PATH (each folder's in name order)
// and applies every module that fits this host to the process environment.
// A file that cannot be read is skipped.
void applyModules();

// The plug-in file that `loadPlugin NAME` means: NAME itself when it holds a
// '/', else the first regular file NAME or NAME + the platform's plug-in
// extension in the folders of MAYA_PLUG_IN_PATH, else NAME in the current
// folder. Empty when nothing is found.
std::string findPlugin(const std::string& name);

}  // namespace mel
