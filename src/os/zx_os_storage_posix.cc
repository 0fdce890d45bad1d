// POSIX storage of a path: stat for its existence, realpath for where it
// really lies, the mount table (/proc/self/mountinfo) and statfs for the
// file system under it.
#include "os/zx_os_storage.h"

#include <sys/stat.h>

#if defined(__linux__)
#include <sys/vfs.h>
#elif defined(__APPLE__) || defined(__FreeBSD__)
#include <sys/mount.h>
#include <sys/param.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "os/zx_os_env.h"
#include "os/zx_os_files.h"
#include "os/zx_os_internal.h"

namespace zx {

namespace os {

namespace {

// `path` with links, "." and ".." resolved; `path` itself when it cannot be.
ZxString resolvedOr(const ZxString& path) {
  ZxString out;
  return resolvedPath(path, out) ? out : path;
}

bool inTemporaryFolder(const ZxString& resolved) {
  const ZxString named[] = {getEnv("TMPDIR"), getEnv("XDG_RUNTIME_DIR"), ZxString("/tmp"),
                            ZxString("/var/tmp"), ZxString("/dev/shm")};
  for (const ZxString& folder : named) {
    if (folder.isEmpty() || folder.c_str()[0] != '/') continue;
    // Either spelling: the folder as named and as it resolves.
    if (isInsideFolder(resolved, folder, false) || isInsideFolder(resolved, resolvedOr(folder), false))
      return true;
  }
  return false;
}

bool isMemoryFileSystem(const std::string& type) { return type == "tmpfs" || type == "ramfs"; }

#if defined(__linux__)

// The mount point field of mountinfo with its octal escapes ("\040" for a
// blank) undone.
std::string unescapeMountField(const char* p, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    if (p[i] == '\\' && i + 3 < n) {
      const char a = p[i + 1], b = p[i + 2], c = p[i + 3];
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        out.push_back(static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0')));
        i += 3;
        continue;
      }
    }
    out.push_back(p[i]);
  }
  return out;
}

// The mount whose mount point holds `resolved` most closely, from
// /proc/self/mountinfo: its file system type and mount point. False when
// the table cannot be read or names none. The table is read a line at a
// time, and at most a few megabytes of it.
bool mountOf(const ZxString& resolved, std::string& fsType, std::string& mountPoint) {
  std::FILE* table = std::fopen("/proc/self/mountinfo", "re");
  if (!table) return false;
  constexpr long kMaxTableBytes = 4L << 20;
  char line[8192];
  long read = 0;
  size_t best = 0;
  bool found = false;
  while (read < kMaxTableBytes && std::fgets(line, sizeof line, table)) {
    const size_t length = std::strlen(line);
    read += static_cast<long>(length);
    if (length == 0 || line[length - 1] != '\n') {
      // A line longer than the buffer: skip the rest of it.
      int c;
      while ((c = std::fgetc(table)) != EOF && c != '\n') ++read;
      continue;
    }
    // Fields: id parent major:minor root mount-point options [optional...] - type source ...
    const char* fields[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    size_t lengths[5] = {0, 0, 0, 0, 0};
    const char* p = line;
    int index = 0;
    while (*p && *p != '\n' && index < 5) {
      while (*p == ' ') ++p;
      const char* start = p;
      while (*p && *p != ' ' && *p != '\n') ++p;
      fields[index] = start;
      lengths[index] = static_cast<size_t>(p - start);
      ++index;
    }
    if (index < 5) continue;
    const char* dash = std::strstr(p, " - ");
    if (!dash) continue;
    const char* type = dash + 3;
    size_t typeLength = 0;
    while (type[typeLength] && type[typeLength] != ' ' && type[typeLength] != '\n') ++typeLength;
    const std::string point = unescapeMountField(fields[4], lengths[4]);
    if (point.empty() || !isInsideFolder(resolved, ZxString(point.c_str()), false)) continue;
    // The longest mount point wins; of equal ones the later line, mounted over the earlier.
    if (!found || point.size() >= best) {
      best = point.size();
      found = true;
      fsType.assign(type, typeLength);
      mountPoint = point;
    }
  }
  std::fclose(table);
  return found;
}

// The kind statfs tells by the file system's magic number, for when the
// mount table cannot be read.
StorageKind kindOfMagic(unsigned long magic) {
  switch (magic) {
    case 0x01021994UL:  // tmpfs
    case 0x858458f6UL:  // ramfs
      return StorageKind::kTemporary;
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x5346414FUL:  // AFS
    case 0x73757245UL:  // Coda
    case 0x564CUL:      // NCP
    case 0x00C36400UL:  // Ceph
    case 0x01021997UL:  // 9P
    case 0x0BD00BD0UL:  // Lustre
    case 0x47504653UL:  // GPFS
      return StorageKind::kNetwork;
    default:
      return StorageKind::kLocal;
  }
}

void classify(const ZxString& resolved, Storage& storage) {
  std::string type, point;
  if (mountOf(resolved, type, point)) {
    storage.fsType = ZxString(type.c_str(), static_cast<int>(type.size()));
    if (isMemoryFileSystem(type))
      storage.kind = StorageKind::kTemporary;
    else if (isNetworkFileSystem(storage.fsType))
      storage.kind = StorageKind::kNetwork;
    else if (point.rfind("/media/", 0) == 0 || point.rfind("/run/media/", 0) == 0)
      storage.kind = StorageKind::kRemovable;
    else
      storage.kind = StorageKind::kLocal;
    return;
  }
  struct statfs info;
  if (statfs(resolved.c_str(), &info) == 0)
    storage.kind = kindOfMagic(static_cast<unsigned long>(info.f_type));
}

#elif defined(__APPLE__) || defined(__FreeBSD__)

void classify(const ZxString& resolved, Storage& storage) {
  struct statfs info;
  if (statfs(resolved.c_str(), &info) != 0) return;
  storage.fsType = ZxString(info.f_fstypename);
  const std::string type(info.f_fstypename);
  const std::string point(info.f_mntonname);
  if (isMemoryFileSystem(type))
    storage.kind = StorageKind::kTemporary;
  else if (isNetworkFileSystem(storage.fsType) || (info.f_flags & MNT_LOCAL) == 0)
    storage.kind = StorageKind::kNetwork;
  else if (point.rfind("/Volumes/", 0) == 0 || point.rfind("/media/", 0) == 0)
    storage.kind = StorageKind::kRemovable;
  else
    storage.kind = StorageKind::kLocal;
}

#else

void classify(const ZxString&, Storage&) {}

#endif

}  // namespace

Storage storageOf(const ZxString& path) {
  Storage storage;
  if (path.isEmpty() || detail::hasNul(path)) return storage;
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return storage;
  storage.exists = true;
  const ZxString resolved = resolvedOr(path);
  classify(resolved, storage);
  // A temporary folder is one whatever disk holds it: its files go away.
  if (inTemporaryFolder(resolved)) storage.kind = StorageKind::kTemporary;
  return storage;
}

}  // namespace os

}  // namespace zx
