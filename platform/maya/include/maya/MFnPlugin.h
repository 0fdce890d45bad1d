// MFnPlugin: the function set a plug-in uses at load and unload to register
// and deregister its commands. Part of the Maya API stand-in used to build
// and test the plug-in without Maya.
//
// This header also declares the plug-in's two entry points, which the
// plug-in defines and the host looks up by their (C++) names, and defines
// the plug-in's exported API version text MApiVersion. Exactly one file of
// a plug-in includes it plainly; every other file that includes it defines
// MNoVersionString first, or MApiVersion is defined twice. On Windows with
// NT_PLUGIN it likewise defines the module's DllMain and the module handle
// unless MNoPluginEntry is defined.
#pragma once

#include <maya/MApiNamespace.h>
#include <maya/MTypes.h>

MSTANDIN_NAMESPACE_OPEN

class MFnPlugin {
 public:
  MFnPlugin(MObject& object, const char* vendor = "Unknown", const char* version = "Unknown",
            const char* requiredApiVersion = "Any", MStatus* status = nullptr);
  virtual ~MFnPlugin();

  MStatus registerCommand(const MString& commandName, MCreatorFunction creatorFunction,
                          MCreateSyntaxFunction createSyntaxFunction = nullptr);
  MStatus deregisterCommand(const MString& commandName);
};

MSTANDIN_NAMESPACE_CLOSE

// The plug-in's entry points: Maya calls the first at load, the second at unload.
PLUGIN_EXPORT MStatus initializePlugin(MObject object);
PLUGIN_EXPORT MStatus uninitializePlugin(MObject object);

#define MSTANDIN_TEXT_(x) #x
#define MSTANDIN_TEXT(x) MSTANDIN_TEXT_(x)

#if !defined(MNoVersionString)
// The API version the plug-in was built for, read by the host before it loads it.
extern "C" PLUGIN_EXPORT const char MApiVersion[];
const char MApiVersion[] = MSTANDIN_TEXT(MAYA_API_VERSION);
#endif

#if defined(_WIN32) && defined(NT_PLUGIN) && !defined(MNoPluginEntry)
#include <windows.h>
// The module handle of the plug-in, kept by its DllMain.
HINSTANCE MPluginModuleHandle = nullptr;
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) MPluginModuleHandle = instance;
  return TRUE;
}
#endif
