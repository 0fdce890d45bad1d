// Windows environment block, working directory and drive letters. Values
// are read in their UTF-16 forms and handed on as UTF-8.
#include "os/zx_os_env.h"

#include <utility>
#include <vector>

#include "os/zx_os_internal.h"
#include "os/zx_os_win.h"
#include "util/zx_out_of_memory.h"

namespace zx {

namespace os {

ZxString getEnv(const char* name) {
  if (!name || !*name) return ZxString();
  const std::wstring key = win::wide(ZxString(name));
  if (key.empty()) return ZxString();
  std::vector<wchar_t> value(256);
  for (int attempt = 0; attempt < 4; ++attempt) {
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableW(key.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) return ZxString();  // unset, or set to ""
    if (n < value.size()) return win::utf8(value.data(), static_cast<int>(n));
    value.resize(n);  // n is the size needed, its terminating 0 included
  }
  return ZxString();
}

void environmentBlock(ZxBaseList<ZxString>& entries) {
  wchar_t* block = GetEnvironmentStringsW();
  if (!block) return;
  // Freed however the loop ends.
  struct Release {
    wchar_t* block;
    ~Release() { FreeEnvironmentStringsW(block); }
  } release{block};
  for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
    // Entries whose name starts with "=" ("=C:=C:\work") are the shell's
    // per-drive current folders, not variables a job could use.
    if (entry[0] == L'=') continue;
    // Out of memory: the failure is noted and the entries read so far stay.
    oom::Watch converting;
    ZxString text = win::utf8(entry);
    if (converting.failed() || !entries.appendNew(std::move(text))) return;
  }
}

bool currentDirectory(ZxString& out) {
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return false;
  std::vector<wchar_t> buffer(size + 1);
  const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
  if (n == 0 || n >= buffer.size()) return false;
  out = win::utf8(buffer.data(), static_cast<int>(n));
  return true;
}

namespace {

// The network path of a mapped drive ("X:"); false when it is not one.
bool networkTarget(const wchar_t* drive, ZxString& out) {
  DWORD length = 0;
  wchar_t none[1] = {0};
  if (WNetGetConnectionW(drive, none, &length) != ERROR_MORE_DATA) return false;
  std::vector<wchar_t> remote(static_cast<size_t>(length) + 1);
  length = static_cast<DWORD>(remote.size());
  if (WNetGetConnectionW(drive, remote.data(), &length) != NO_ERROR) return false;
  out = win::utf8(remote.data());
  return true;
}

// The folder a substituted drive stands for ("\??\C:\work" gives "C:\work");
// false for any other drive.
bool substitutedTarget(const wchar_t* drive, ZxString& out) {
  wchar_t target[4096];
  const DWORD n = QueryDosDeviceW(drive, target, 4096);
  if (n <= 6 || target[0] != L'\\' || target[1] != L'?' || target[2] != L'?' || target[3] != L'\\')
    return false;
  out = win::utf8(target + 4);
  return true;
}

}  // namespace

void driveMounts(ZxBaseList<ZxString>& names, ZxBaseList<ZxString>& targets) {
  const DWORD drives = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if (!(drives & (1u << i))) continue;
    const wchar_t drive[3] = {static_cast<wchar_t>(L'A' + i), L':', 0};
    ZxString target;
    if (!networkTarget(drive, target) && !substitutedTarget(drive, target)) continue;
    // Out of memory: the failure is noted and the pairs made so far stay
    // (a name whose target could not be added pairs with nothing).
    if (!names.appendNew(win::utf8(drive)) || !targets.appendNew(std::move(target))) return;
  }
}

uint32_t detail::processId() { return static_cast<uint32_t>(GetCurrentProcessId()); }

}  // namespace os

}  // namespace zx
