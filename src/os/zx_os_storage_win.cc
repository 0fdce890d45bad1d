// Windows storage of a path: GetFileAttributesW for its existence, the
// drive type of its volume (GetVolumePathNameW, GetDriveTypeW) for where it
// lies, GetVolumeInformationW for the file system's name, and the temporary
// folders (GetTempPathW, the Windows folder's Temp).
#include "os/zx_os_storage.h"

#include <string>
#include <vector>

#include "os/zx_os_internal.h"
#include "os/zx_os_win.h"

namespace zx {

namespace os {

namespace {

bool isSlash(wchar_t c) { return c == L'\\' || c == L'/'; }

// "\\server\share\..." or "//server/share/...", not the "\\?\" and "\\.\"
// prefixes of device paths; "\\?\UNC\server\share" is a share too.
bool isSharePath(const std::wstring& path) {
  if (path.size() < 3 || !isSlash(path[0]) || !isSlash(path[1])) return false;
  if ((path[2] == L'?' || path[2] == L'.') && path.size() > 3 && isSlash(path[3]))
    return path.compare(4, 4, L"UNC\\") == 0;
  return true;
}

// The full form of `path` ("C:\a\..\b" as "C:\b"); `path` itself when the
// system cannot give it.
std::wstring fullPath(const std::wstring& path) {
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring out(n, L'\0');
  const DWORD written = GetFullPathNameW(path.c_str(), n, &out[0], nullptr);
  if (written == 0 || written >= n) return path;
  out.resize(written);
  return out;
}

// The root of the volume that holds `path` ("C:\", "\\server\share\", or a
// folder a volume is mounted on); empty when the system cannot tell.
std::wstring volumeRoot(const std::wstring& path) {
  std::vector<wchar_t> root(path.size() + MAX_PATH + 2, L'\0');
  if (!GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size()))) return std::wstring();
  return std::wstring(root.data());
}

bool inTemporaryFolder(const ZxString& full) {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  if (n > 0 && n <= MAX_PATH && isInsideFolder(full, win::utf8(buffer, static_cast<int>(n)), true))
    return true;
  const UINT w = GetWindowsDirectoryW(buffer, MAX_PATH + 1);
  if (w > 0 && w <= MAX_PATH) {
    ZxString systemTemp = win::utf8(buffer, static_cast<int>(w));
    systemTemp.append("\\Temp");
    if (isInsideFolder(full, systemTemp, true)) return true;
  }
  return false;
}

}  // namespace

Storage storageOf(const ZxString& path) {
  Storage storage;
  if (path.isEmpty() || detail::hasNul(path)) return storage;
  const std::wstring wide = win::wide(path);
  if (wide.empty() || GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) return storage;
  storage.exists = true;
  const std::wstring full = fullPath(wide);
  const std::wstring root = volumeRoot(full);
  if (isSharePath(full)) {
    storage.kind = StorageKind::kNetwork;
  } else if (!root.empty()) {
    storage.kind = storageKindOfDriveType(GetDriveTypeW(root.c_str()));
  }
  if (!root.empty()) {
    wchar_t fsName[MAX_PATH + 1] = {0};
    if (GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, fsName, MAX_PATH + 1))
      storage.fsType = win::utf8(fsName);
  }
  // A temporary folder is one whatever disk holds it: its files go away.
  if (inTemporaryFolder(win::utf8(full.c_str(), static_cast<int>(full.size()))))
    storage.kind = StorageKind::kTemporary;
  return storage;
}

}  // namespace os

}  // namespace zx
