// The process-wide host pointer and command result slot of the Maya API
// stand-in, the conversions to the standard library's types, and the names
// and version of what a plug-in exports.
#include <maya/MObject.h>
#include <mayahost/host.h>

#include <string>
#include <typeinfo>

namespace mayahost {
namespace {
Host* g_host = nullptr;

// The exported name of `MStatus NAME(MObject)` in the Itanium C++ ABI (the
// ABI of every compiler a host of this stand-in is built with): "_Z", the
// length and the name, then the parameter's type as typeid spells it, which
// carries the API's versioned namespace.
std::string entryPointSymbol(const char* name) {
  return "_Z" + std::to_string(std::char_traits<char>::length(name)) + name + typeid(MObject).name();
}
}  // namespace

void setHost(Host* h) { g_host = h; }
Host* host() { return g_host; }

CommandResult& currentResult() {
  static CommandResult result;
  return result;
}

std::string text(const MString& s) { return std::string(s.asChar(), s.length()); }
MString mstring(const std::string& s) { return MString(s.data(), static_cast<int>(s.size())); }

std::vector<std::string> strings(const MStringArray& a) {
  std::vector<std::string> items;
  items.reserve(a.length());
  for (unsigned int i = 0; i < a.length(); ++i) items.push_back(text(a[i]));
  return items;
}

MStringArray stringArray(const std::vector<std::string>& items) {
  MStringArray a;
  for (const std::string& s : items) a.append(mstring(s));
  return a;
}

long apiVersion() { return MAYA_API_VERSION; }

const char* initializePluginSymbol() {
  static const std::string symbol = entryPointSymbol("initializePlugin");
  return symbol.c_str();
}

const char* uninitializePluginSymbol() {
  static const std::string symbol = entryPointSymbol("uninitializePlugin");
  return symbol.c_str();
}

}  // namespace mayahost
