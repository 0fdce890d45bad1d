// What melhost asks of the operating system beyond the client library's OS
// layer: loading plug-in modules (dlopen here, LoadLibrary on Windows), the
// platform's path and list separators and plug-in file ending, absolute
// paths and setting environment variables.
#pragma once

#include <string>

namespace mel {

#if defined(_WIN32)
constexpr char kListSeparator = ';';  // between the folders of MAYA_PLUG_IN_PATH and the like
constexpr char kPluginExtension[] = ".mll";
constexpr char kPathSeparators[] = "\\/";
#else
constexpr char kListSeparator = ':';
#if defined(__APPLE__)
constexpr char kPluginExtension[] = ".bundle";
#else
constexpr char kPluginExtension[] = ".so";
#endif
constexpr char kPathSeparators[] = "/";
#endif

// True when `path` names a file without reference to the current folder
// ("/a", and on Windows also "C:\a", "C:/a", "\\server\share", "\a").
bool isAbsolutePath(const std::string& path);

// The position of the last folder separator of `path`, npos when none.
size_t lastSeparator(const std::string& path);

// `path` made absolute, links resolved where the platform has them; `path`
// itself when that fails.
std::string absolutePath(const std::string& path);

// Sets the environment variable, so that the process's own lookups and the
// loaded plug-ins see it.
void setEnvironment(const std::string& name, const std::string& value);

// A loaded module: null with `error` filled when it cannot be loaded.
void* openModule(const std::string& path, std::string& error);
// The address of the exported `name`, null when the module lacks it.
void* moduleSymbol(void* module, const char* name);
void closeModule(void* module);

}  // namespace mel
