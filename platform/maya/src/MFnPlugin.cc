// MFnPlugin: command registration, forwarded to the host.
#define MNoVersionString
#define MNoPluginEntry
#include <maya/MFnPlugin.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <mayahost/host.h>

// The plug-in object, vendor and version arguments are ignored, and construction always reports
// success.
MFnPlugin::MFnPlugin(MObject&, const char*, const char*, const char*, MStatus* status) {
  if (status) *status = MStatus::kSuccess;
}

MFnPlugin::~MFnPlugin() = default;

// The syntax creator is dropped. Without a host or with a null creator, this fails before reaching
// the host.
MStatus MFnPlugin::registerCommand(const MString& commandName, MCreatorFunction creatorFunction,
                                   MCreateSyntaxFunction) {
  auto* h = mayahost::host();
  if (!h || !creatorFunction) return MStatus::kFailure;
  return h->registerCommand(commandName, creatorFunction);
}

// Fails when no host is installed; otherwise it returns the host's status.
MStatus MFnPlugin::deregisterCommand(const MString& commandName) {
  auto* h = mayahost::host();
  return h ? h->deregisterCommand(commandName) : MStatus(MStatus::kFailure);
}
