// The plug-in's entry points: initializePlugin (registers the 25 commands,
// then sources the farm menu script) and uninitializePlugin (removes the
// menu, then deregisters the commands). MFnPlugin.h declares both as Maya
// looks them up, exported, and defines the exported API version text
// MApiVersion; this is the one file of the plug-in that includes it
// plainly, so that they are defined once.
#include <maya/MFnPlugin.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include "client/zx_version.h"
#include "plugin/zx_command_table.h"
#include "plugin/zx_farm_menu.h"

MStatus initializePlugin(MObject obj) {
  // Nothing may throw into Maya: memory running out while the commands are
  // registered or the menu is built leaves the plug-in as far as it got.
  try {
    MFnPlugin plugin(obj, "Kavelo L.L.C.", zx::zxVersionText(), "Any");
    // A failed registration does not stop the others; statuses are not examined.
    for (int i = 0; i < zx::zxCommandCount(); ++i)
      plugin.registerCommand(zx::zxCommandTable()[i].melName, zx::zxCommandTable()[i].creator);
    // The farm menu comes last, once the commands its script calls exist.
    zx::setUpMenu();
  } catch (...) {
  }
  return MStatus::kSuccess;
}

MStatus uninitializePlugin(MObject obj) {
  try {
    MFnPlugin plugin(obj);
    // The menu goes first, while the commands its items call still exist.
    try {
      zx::removeMenu();
    } catch (...) {
    }
    for (int i = 0; i < zx::zxCommandCount(); ++i) plugin.deregisterCommand(zx::zxCommandTable()[i].melName);
  } catch (...) {
  }
  return MStatus::kSuccess;
}
