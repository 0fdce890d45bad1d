// The storage rules that hold on every platform: the names of the kinds,
// the network file system types, the drive types and the folder test.
#include "os/zx_os_storage.h"

#include <cstring>
#include <string>

namespace zx {

namespace os {

namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool isSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

const char* storageKindName(StorageKind kind) {
  switch (kind) {
    case StorageKind::kLocal:
      return "local";
    case StorageKind::kNetwork:
      return "network";
    case StorageKind::kRemovable:
      return "removable";
    case StorageKind::kTemporary:
      return "temporary";
    case StorageKind::kUnknown:
      break;
  }
  return "unknown";
}

bool isNetworkFileSystem(const ZxString& fsType) {
  // Compared whole and without case: macOS writes "smbfs", Linux "cifs" or
  // "smb3"; a FUSE mount is named by its subtype.
  static const char* const kNetwork[] = {"nfs",         "nfs4",           "cifs",       "smb",    "smb2",
                                         "smb3",        "smbfs",          "afpfs",      "webdav", "davfs",
                                         "fuse.davfs2", "ncpfs",          "afs",        "ceph",   "fuse.ceph",
                                         "glusterfs",   "fuse.glusterfs", "lustre",     "gpfs",   "beegfs",
                                         "9p",          "coda",           "fuse.sshfs", "sshfs",  "fuse.s3fs",
                                         "fuse.rclone", "fuse.gcsfuse",   "ocfs2",      "gfs2",   "orangefs"};
  std::string lower(fsType.c_str(), static_cast<size_t>(fsType.length()));
  for (char& c : lower) c = lowerAscii(c);
  for (const char* name : kNetwork)
    if (lower == name) return true;
  return false;
}

StorageKind storageKindOfDriveType(unsigned driveType) {
  switch (driveType) {
    case 2:  // DRIVE_REMOVABLE
    case 5:  // DRIVE_CDROM
      return StorageKind::kRemovable;
    case 3:  // DRIVE_FIXED
      return StorageKind::kLocal;
    case 4:  // DRIVE_REMOTE
      return StorageKind::kNetwork;
    case 6:  // DRIVE_RAMDISK
      return StorageKind::kTemporary;
    default:
      return StorageKind::kUnknown;
  }
}

bool isInsideFolder(const ZxString& path, const ZxString& folder, bool ignoreCase) {
  const char* p = path.c_str();
  const char* f = folder.c_str();
  int n = folder.length();
  // A folder written with a separator at its end ("/tmp/") is the same folder.
  while (n > 1 && isSeparator(f[n - 1])) --n;
  if (n == 0 || path.length() < n) return false;
  for (int i = 0; i < n; ++i) {
    const char a = ignoreCase ? lowerAscii(p[i]) : p[i];
    const char b = ignoreCase ? lowerAscii(f[i]) : f[i];
    if (a == b || (isSeparator(a) && isSeparator(b))) continue;
    return false;
  }
  // "/" (or "C:\") holds everything; otherwise the next character must end a name.
  return path.length() == n || isSeparator(f[n - 1]) || isSeparator(p[n]);
}

}  // namespace os

}  // namespace zx
