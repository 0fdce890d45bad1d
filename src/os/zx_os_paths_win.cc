// Windows base folders: the Windows directory, the common and local
// application-data folders and the user's temporary folder.
#include "os/zx_os_paths.h"

#include "os/zx_os_env.h"
#include "os/zx_os_win.h"

#include <shlobj.h>
#include <versionhelpers.h>

namespace zx {

namespace os {

namespace {

// A shell folder (CSIDL_...) as UTF-8; false when the shell has none.
bool shellFolder(int id, ZxString& out) {
  wchar_t path[MAX_PATH];
  if (FAILED(SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path))) return false;
  out = win::utf8(path);
  return !out.isEmpty() && out.length() < kMaxFolderName;
}

// Windows before version 6 kept the configuration in the Windows directory.
bool olderThanVersion6() { return !IsWindowsVistaOrGreater(); }

}  // namespace

const char* defaultInstallDir() { return "C:\\Program Files\\kvl\\zexa"; }

FolderLayout folderLayout() {
  return olderThanVersion6() ? FolderLayout::kWindowsBefore6 : FolderLayout::kConfigurationData;
}

bool systemFolder(ZxString& out) {
  wchar_t path[MAX_PATH + 1];
  const UINT n = GetWindowsDirectoryW(path, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) return false;
  out = win::utf8(path, static_cast<int>(n));
  return !out.isEmpty();
}

bool configFolder(ZxString& out) {
  ZxString dir = getEnv("ZX_CONF_DIR");
  if (!dir.isEmpty()) {
    if (dir.length() >= kMaxFolderName) return false;
    out = dir;
    return true;
  }
  if (olderThanVersion6()) return systemFolder(out);
  ZxString common;
  // With the create flag: where an administrator moved the folder and it
  // does not exist yet, the shell makes it instead of failing, so zx.conf
  // has its home.
  if (!shellFolder(CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, common)) return false;
  out = common.append("\\Kvl\\Zexa");
  return true;
}

bool localDataFolder(ZxString& out) {
  if (olderThanVersion6()) return configFolder(out);
  ZxString local;
  if (!shellFolder(CSIDL_LOCAL_APPDATA, local)) return false;
  out = local.append("\\VirtualStore\\Windows");
  return true;
}

bool tempFolder(ZxString& out) {
  wchar_t path[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, path);
  if (n == 0 || n > MAX_PATH) return false;
  ZxString dir = win::utf8(path, static_cast<int>(n));
  // Without its trailing separator, unless that is all there is ("C:\").
  const int length = dir.length();
  if (length > 3 && (dir.charAt(length - 1) == '\\' || dir.charAt(length - 1) == '/'))
    dir = ZxString(dir.c_str(), length - 1);
  if (dir.isEmpty()) return false;
  out = dir;
  return true;
}

bool programFolderAlias(ZxString& from, ZxString& to) {
  from = "C:\\Program Files";
  to = "C:\\Program Files (x86)";
  return true;
}

}  // namespace os

}  // namespace zx
