// Plug-in loading (dlopen, LoadLibrary on Windows) and the plug-in command
// registry.
#include "zx_mel_plugins.h"

#include <maya/MArgList.h>
#include <maya/MObject.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>
#include <mayahost/host.h>

#include <cstdlib>
#include <cstring>

#include "os/zx_os_files.h"
#include "zx_mel_modules.h"
#include "zx_mel_system.h"

using namespace zx;

namespace mel {
namespace {

using EntryPoint = MStatus (*)(MObject);

// The API version text is a short number ("200800"); a text without a NUL in
// its first bytes is not one.
constexpr size_t kMaxApiVersionLength = 64;

std::string pluginName(const std::string& path) {
  size_t slash = lastSeparator(path);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = base.find('.');
  return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

// Checks the module's MApiVersion text: a number no newer than the host's
// own API version. Empty `error` when it may be loaded.
std::string apiVersionError(void* handle) {
  const char* api = static_cast<const char*>(moduleSymbol(handle, "MApiVersion"));
  if (!api) return "no MApiVersion: not a Maya plug-in";
  size_t n = ::strnlen(api, kMaxApiVersionLength);
  std::string text(api, n);
  bool digits =
      n > 0 && n < kMaxApiVersionLength && text.find_first_not_of("0123456789") == std::string::npos;
  if (!digits || n > 18) return "MApiVersion \"" + text.substr(0, 32) + "\" is not an API version";
  long long version = std::stoll(text);
  if (version > mayahost::apiVersion())
    return "built for Maya API " + text + ", newer than this host's " +
           std::to_string(mayahost::apiVersion());
  return "";
}

// The entry point `name` looked up by its exported (C++) name; null, with
// `error` saying what is missing, when the module lacks it.
EntryPoint entryPoint(void* handle, const char* symbol, const char* name, std::string& error) {
  auto entry = reinterpret_cast<EntryPoint>(moduleSymbol(handle, symbol));
  if (entry) return entry;
  error = std::string("no entry point ") + name + "(MObject) (exported as " + symbol + ")";
  // The usual mistake: a plain C name, which Maya does not look up.
  if (moduleSymbol(handle, name))
    error += std::string("; the module exports a C function ") + name + " instead";
  return nullptr;
}

}  // namespace

PluginSet::~PluginSet() { unloadAll(); }

bool PluginSet::load(const std::string& nameOrPath, std::string& name, std::string& error) {
  if (nameOrPath.empty()) {
    error = "empty path";
    return false;
  }
  // A name is looked up along MAYA_PLUG_IN_PATH (which the modules extend);
  // a path is taken as it is.
  std::string path = findPlugin(nameOrPath);
  if (path.empty()) {
    error = "not found in MAYA_PLUG_IN_PATH or the modules of MAYA_MODULE_PATH";
    return false;
  }
  std::string real = absolutePath(path);
  for (const Plugin& p : plugins_) {
    if (p.loaded && p.realPath == real) {
      name = p.name;
      return true;
    }
  }
  // Loading would wait for ever on a named pipe: only regular files are opened.
  if (!zx::os::isRegularFile(ZxString(path.data(), static_cast<int>(path.size())))) {
    error = "not a regular file";
    return false;
  }
  void* handle = openModule(path, error);
  if (!handle) return false;
  error = apiVersionError(handle);
  EntryPoint init = nullptr;
  if (error.empty() &&
      (init = entryPoint(handle, mayahost::initializePluginSymbol(), "initializePlugin", error)))
    entryPoint(handle, mayahost::uninitializePluginSymbol(), "uninitializePlugin", error);
  if (!error.empty()) {
    closeModule(handle);
    return false;
  }
  Plugin p;
  p.name = pluginName(path);
  p.path = path;
  p.realPath = real;
  p.handle = handle;
  plugins_.push_back(p);
  int index = static_cast<int>(plugins_.size()) - 1;
  int savedOwner = owner_;
  owner_ = index;
  plugins_[index].running++;
  MStatus st = init(MObject());
  plugins_[index].running--;
  owner_ = savedOwner;
  if (st != MStatus::kSuccess) {
    dropCommandsOf(index);
    closeModule(handle);
    plugins_[index].handle = nullptr;
    error = "initializePlugin failed";
    return false;
  }
  plugins_[index].loaded = true;
  name = plugins_[index].name;
  return true;
}

bool PluginSet::unload(const std::string& nameOrPath, std::string& error) {
  std::string real = absolutePath(nameOrPath);
  for (int i = static_cast<int>(plugins_.size()) - 1; i >= 0; --i) {
    const Plugin& p = plugins_[i];
    if (p.loaded && (p.name == nameOrPath || p.path == nameOrPath || p.realPath == real))
      return unloadAt(i, error);
  }
  error = "plug-in \"" + nameOrPath + "\" is not loaded";
  return false;
}

bool PluginSet::unloadAt(int index, std::string& error) {
  if (plugins_[index].running > 0) {
    error = "plug-in \"" + plugins_[index].name + "\" is in use";
    return false;
  }
  // Marked unloaded first, so that MEL run by uninitializePlugin cannot
  // unload it a second time.
  plugins_[index].loaded = false;
  void* handle = plugins_[index].handle;
  auto fini = reinterpret_cast<EntryPoint>(moduleSymbol(handle, mayahost::uninitializePluginSymbol()));
  if (fini) {
    int savedOwner = owner_;
    owner_ = index;
    plugins_[index].running++;
    fini(MObject());
    plugins_[index].running--;
    owner_ = savedOwner;
  }
  dropCommandsOf(index);
  closeModule(handle);
  plugins_[index].handle = nullptr;
  return true;
}

void PluginSet::unloadAll() {
  for (int i = static_cast<int>(plugins_.size()) - 1; i >= 0; --i) {
    std::string ignored;
    if (plugins_[i].loaded) unloadAt(i, ignored);
  }
}

void PluginSet::dropCommandsOf(int plugin) {
  for (auto it = commands_.begin(); it != commands_.end();) {
    if (it->second.plugin == plugin)
      it = commands_.erase(it);
    else
      ++it;
  }
}

MStatus PluginSet::registerCommand(const std::string& name, MCreatorFunction creator) {
  if (name.empty() || !creator || commands_.count(name)) return MStatus::kFailure;
  Command c;
  c.name = name;
  c.creator = creator;
  // A command registered while a plug-in's code runs belongs to that
  // plug-in, and goes when it is unloaded.
  c.plugin = owner_;
  commands_[name] = c;
  return MStatus::kSuccess;
}

MStatus PluginSet::deregisterCommand(const std::string& name) {
  return commands_.erase(name) ? MStatus(MStatus::kSuccess) : MStatus(MStatus::kFailure);
}

const PluginSet::Command* PluginSet::find(const std::string& name) const {
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

MStatus PluginSet::run(const Command& command, const MArgList& args, bool& created) {
  auto* object = static_cast<MPxCommand*>(command.creator());
  created = object != nullptr;
  if (!object) return MStatus::kFailure;
  bool guarded = command.plugin >= 0 && command.plugin < static_cast<int>(plugins_.size());
  int savedOwner = owner_;
  owner_ = command.plugin;
  if (guarded) plugins_[command.plugin].running++;
  MStatus st = object->doIt(args);
  // No undo is offered; an undoable command is only counted.
  if (object->isUndoable()) ++undoCount_;
  delete object;
  if (guarded) plugins_[command.plugin].running--;
  owner_ = savedOwner;
  return st;
}

}  // namespace mel
