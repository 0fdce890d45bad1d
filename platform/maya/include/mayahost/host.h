// The bridge between the Maya API stand-in and the program that plays Maya's
// part (the MEL host, or a test). Not a Maya header: the plug-in never
// includes it (the layering check refuses it in src/plugin), so what the
// plug-in compiles against is the API's own shape. The host installs
// itself with setHost(); the stand-in's MFnPlugin, MGlobal and MPxCommand
// calls are forwarded to it. The host also finds here what Maya's API does
// not offer: filling an argument list, converting texts and arrays to and
// from the standard library's, and the names and version a plug-in built
// against this stand-in exports.
#pragma once

#include <maya/MArgList.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MTypes.h>

#include <string>
#include <vector>

namespace mayahost {

// The result of the command being run: nothing, a string, an integer, a
// float or a string array. appendToResult turns the result into an array.
struct CommandResult {
  enum class Kind { kNone, kString, kInt, kFloat, kStringArray };
  Kind kind = Kind::kNone;
  std::string text;
  long long number = 0;
  double real = 0;
  std::vector<std::string> array;

  void clear() { *this = CommandResult(); }
};

class Host {
 public:
  virtual ~Host() = default;
  // Registration of a plug-in command under its MEL name.
  virtual MStatus registerCommand(const MString& name, MCreatorFunction creator) = 0;
  virtual MStatus deregisterCommand(const MString& name) = 0;
  // Running MEL on behalf of the plug-in.
  virtual MStatus sourceFile(const MString& path) = 0;
  virtual MStatus executeCommand(const MString& command, bool display, bool undo) = 0;
  // Messages shown to the user.
  virtual void displayError(const MString& message) = 0;
  virtual void displayWarning(const MString& message) = 0;
  virtual void displayInfo(const MString& message) = 0;
};

// Installs the host (null removes it). Without a host, registration fails,
// MEL calls fail and messages go to standard error.
void setHost(Host* host);
Host* host();

// The result slot of the command being run. The host clears it before doIt
// and reads it afterwards.
CommandResult& currentResult();

// Texts and string arrays to and from the standard library's types.
std::string text(const MString& s);
MString mstring(const std::string& s);
std::vector<std::string> strings(const MStringArray& a);
MStringArray stringArray(const std::vector<std::string>& items);

// The kinds of argument a host puts into an MArgList (MArgList.h tells how
// each kind reads), and the host's access to the list.
enum class ArgKind { kString, kInt, kFloat, kStringArray };
struct ArgListAccess {
  static void addString(MArgList& list, const MString& s);
  static void addInt(MArgList& list, int v);
  static void addFloat(MArgList& list, double v);
  static void addStringArray(MArgList& list, const MStringArray& a);
  // The kind of the argument at `index` (which must be below the length).
  static ArgKind kindAt(const MArgList& list, unsigned int index);
};
inline void addString(MArgList& list, const MString& s) { ArgListAccess::addString(list, s); }
inline void addString(MArgList& list, const std::string& s) { ArgListAccess::addString(list, mstring(s)); }
inline void addString(MArgList& list, const char* s) { ArgListAccess::addString(list, MString(s)); }
inline void addInt(MArgList& list, int v) { ArgListAccess::addInt(list, v); }
inline void addFloat(MArgList& list, double v) { ArgListAccess::addFloat(list, v); }
inline void addStringArray(MArgList& list, const MStringArray& a) { ArgListAccess::addStringArray(list, a); }
inline ArgKind kindAt(const MArgList& list, unsigned int index) { return ArgListAccess::kindAt(list, index); }

// What a plug-in built against this stand-in exports, as a host looks it
// up: the API version the headers give it (MAYA_API_VERSION, which is the
// host's own), and the exported names of its two entry points as
// MFnPlugin.h declares them (C++ names, mangled by the compiler).
long apiVersion();
const char* initializePluginSymbol();
const char* uninitializePluginSymbol();

}  // namespace mayahost
