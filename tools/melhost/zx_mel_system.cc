// melhost's operating-system calls: dlopen and realpath here, LoadLibraryW,
// GetFullPathNameW and SetEnvironmentVariableW on Windows.
#include "zx_mel_system.h"

#if defined(_WIN32)
#include <windows.h>

#include <cstdlib>
#include <vector>
#else
#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#endif

namespace mel {

// Either character in kPathSeparators counts, so on Windows "C:\a/b.mll" gives 4, the '/', and
// "b.mll" gives npos.
size_t lastSeparator(const std::string& path) { return path.find_last_of(kPathSeparators); }

#if defined(_WIN32)

namespace {

// Two calls: the first, with no buffer, returns the length in wide characters and the second fills
// the string. A failed length query gives an empty result, never a negative size. Empty input
// returns early because a zero-length conversion is reported as a failure.
std::wstring wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
  return out;
}

// The same two-call conversion as wide, in the other direction.
std::string utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

// With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text, and LocalFree releases it. An
// unknown code reads "error <code>". The trailing CR, LF and spaces of system messages are trimmed
// so the text fits on one error line.
std::string systemMessage(DWORD code) {
  char* text = nullptr;
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = n && text ? std::string(text, n) : "error " + std::to_string(code);
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  return message;
}

}  // namespace

bool isAbsolutePath(const std::string& path) {
  // A leading slash or backslash counts, which covers both "\a" and "\\server\share".
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
  // A drive letter needs a separator after the colon: "C:a" is relative to that drive's current
  // folder, so it is false.
  return path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

std::string absolutePath(const std::string& path) {
  const std::wstring in = wide(path);
  // The first call, with no buffer, returns the size needed, including the terminator; 0 means
  // failure and leaves the path as given.
  const DWORD n = GetFullPathNameW(in.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::vector<wchar_t> buffer(n + 1);
  const DWORD got = GetFullPathNameW(in.c_str(), n + 1, buffer.data(), nullptr);
  // A zero result or one larger than the buffer also falls back to the input. Links are not
  // resolved on this platform.
  if (got == 0 || got > n) return path;
  return utf8(std::wstring(buffer.data(), got));
}

void setEnvironment(const std::string& name, const std::string& value) {
  // Both the C runtime's copy (getenv) and the process's own block
  // (GetEnvironmentVariable, which the plug-in reads).
  _putenv_s(name.c_str(), value.c_str());
  SetEnvironmentVariableW(wide(name).c_str(), wide(value).c_str());
}

void* openModule(const std::string& path, std::string& error) {
  HMODULE module = LoadLibraryW(wide(path).c_str());
  // `error` is set only on failure; on success it keeps whatever it held.
  if (!module) error = path + ": " + systemMessage(GetLastError());
  return reinterpret_cast<void*>(module);
}

void* moduleSymbol(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void closeModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

#else

bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string absolutePath(const std::string& path) {
  char buf[PATH_MAX];
  // realpath resolves links, "." and "..", but fails for a file that does not exist. The path then
  // comes back unchanged, so two spellings of a missing file do not compare equal.
  if (::realpath(path.c_str(), buf)) return buf;
  return path;
}

void setEnvironment(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}

void* openModule(const std::string& path, std::string& error) {
  ::dlerror();
  // RTLD_NOW binds every symbol at load time, so a module with an unresolved symbol fails here
  // rather than on its first call. RTLD_LOCAL keeps its symbols from resolving symbols in modules
  // loaded later.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* e = ::dlerror();
    // dlerror can return null, so a fixed text stands in.
    error = e ? e : "unknown error";
  }
  return handle;
}

void* moduleSymbol(void* module, const char* name) { return ::dlsym(module, name); }

void closeModule(void* module) { ::dlclose(module); }

#endif

}  // namespace mel
