// Where a path of this machine lies: whether it exists, and whether the
// storage under it is a local disk, a network share, a removable medium or
// a temporary folder, behind a small interface that each platform fills in
// (here: stat, realpath and statfs, with /proc/self/mountinfo for the name
// of the file system on Linux).
//
// A render job reads its scene and textures on other machines, so a path on
// a local disk or in a temporary folder reads right here and fails there.
// The answer is the system's own view and never a guess from the path's
// text: a path the system cannot classify is kUnknown.
//
// Temporary: under the user's temporary folder ($TMPDIR), /tmp, /var/tmp,
// /dev/shm or $XDG_RUNTIME_DIR (links resolved), or on a memory file system
// (tmpfs, ramfs). Network: a file system whose type is a network one
// (isNetworkFileSystem()). Removable: mounted under /media, /run/media or
// /Volumes (macOS) from a local file system. Local: any other local file
// system. Windows: see the table of src/os/README.md.
#pragma once

#include "util/zx_string.h"

namespace zx {

namespace os {

enum class StorageKind { kUnknown, kLocal, kNetwork, kRemovable, kTemporary };

struct Storage {
  bool exists = false;
  // kUnknown for a path that does not exist.
  StorageKind kind = StorageKind::kUnknown;
  // The file system's type as the system names it ("ext4", "nfs4",
  // "fuse.sshfs", "NTFS"); "" when it cannot be told.
  ZxString fsType;
};

// The storage of `path`, an absolute path of this machine's own form. No
// path-length rule applies: the question is where the path lies, not
// whether the library may open it. An empty path, or one holding a NUL
// byte, does not exist.
Storage storageOf(const ZxString& path);

// "local", "network", "removable", "temporary", "unknown".
const char* storageKindName(StorageKind kind);

// Whether a file system type, as Linux's mount table or macOS's statfs names
// it, is one that reaches another machine: NFS, SMB/CIFS, AFP, WebDAV,
// SSHFS and the cluster file systems (Ceph, GlusterFS, Lustre, GPFS,
// BeeGFS, AFS, 9P). FUSE types are told by their subtype ("fuse.sshfs").
bool isNetworkFileSystem(const ZxString& fsType);

// The kind Windows' GetDriveType() answer `driveType` stands for: 2
// (removable) and 5 (CD-ROM) kRemovable, 3 (fixed) kLocal, 4 (remote)
// kNetwork, 6 (RAM disk) kTemporary, anything else kUnknown. Shared, so
// that it is tested on every platform.
StorageKind storageKindOfDriveType(unsigned driveType);

// Whether `path` is `folder` or lies inside it (a whole name at a time:
// "/tmpx" is not inside "/tmp"). "/" and "\" are both separators; with
// `ignoreCase` letters compare without case (ASCII), as Windows names do.
bool isInsideFolder(const ZxString& path, const ZxString& folder, bool ignoreCase);

}  // namespace os

}  // namespace zx
