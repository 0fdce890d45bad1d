// MGlobal's services, forwarded to the host.
#include <maya/MGlobal.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <mayahost/host.h>

// Both MEL calls fail with kFailure when no host is installed. Otherwise they return the host's
// status unchanged.
MStatus MGlobal::sourceFile(const MString& path) {
  auto* h = mayahost::host();
  return h ? h->sourceFile(path) : MStatus(MStatus::kFailure);
}

MStatus MGlobal::executeCommand(const MString& command, bool displayEnabled, bool undoEnabled) {
  auto* h = mayahost::host();
  return h ? h->executeCommand(command, displayEnabled, undoEnabled) : MStatus(MStatus::kFailure);
}

// The messages go through MPxCommand's static calls, so the standard-error fallback for a missing
// host is kept in one place.
void MGlobal::displayError(const MString& message) { MPxCommand::displayError(message); }
void MGlobal::displayWarning(const MString& message) { MPxCommand::displayWarning(message); }
void MGlobal::displayInfo(const MString& message) { MPxCommand::displayInfo(message); }
