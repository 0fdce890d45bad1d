// The MEL host's mayahost::Host: registration, MEL services and messages.
#include "zx_mel_host.h"

#include "zx_mel_builtins.h"

namespace mel {

MStatus MelHost::registerCommand(const MString& name, MCreatorFunction creator) {
  // A plug-in cannot take the name of a built-in command.
  if (findBuiltin(mayahost::text(name))) return MStatus::kFailure;
  return plugins_.registerCommand(mayahost::text(name), creator);
}

MStatus MelHost::deregisterCommand(const MString& name) {
  return plugins_.deregisterCommand(mayahost::text(name));
}

MStatus MelHost::sourceFile(const MString& path) {
  return interp_.sourceScript(mayahost::text(path)) ? MStatus(MStatus::kSuccess) : MStatus(MStatus::kFailure);
}

MStatus MelHost::executeCommand(const MString& command, bool display, bool) {
  // Nothing is undoable here, so the undo flag changes nothing.
  return interp_.executeText(mayahost::text(command), display, nullptr) ? MStatus(MStatus::kSuccess)
                                                                        : MStatus(MStatus::kFailure);
}

void MelHost::displayError(const MString& message) { interp_.displayError(mayahost::text(message)); }
void MelHost::displayWarning(const MString& message) { interp_.displayWarning(mayahost::text(message)); }
void MelHost::displayInfo(const MString& message) { interp_.displayInfo(mayahost::text(message)); }

}  // namespace mel
