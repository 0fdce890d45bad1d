// The discovery cache file: its path, freshness, reading and writing.
#include "net/zx_supervisor_cache.h"

#include <cstring>

#include "config/zx_paths.h"
#include "net/zx_clock_offset.h"
#include "net/zx_connection.h"
#include "os/zx_os_files.h"

namespace zx {

namespace usercache {

bool userTempFile(const char* prefix, const ZxString& user, ZxString& path) {
  const char* name = user.c_str();
  const int n = user.length();
  // A name with an embedded NUL has a length beyond strlen, for example length 4 but strlen 2 for
  // "ab", NUL, "c". Such a name is refused.
  if (std::strlen(name) != static_cast<size_t>(n)) return false;
  if (std::strchr(name, '/') || std::strchr(name, '\\')) return false;
  if (user == "." || user == "..") return false;
  ZxString folder;
  if (!defaultString(ZxSetting::kClientTempFolder, folder) || folder.isEmpty()) return false;
  path = folder;
  // For example, folder "/tmp/u", prefix "supervisor_" and user "u1" give
  // "/tmp/u/supervisor_u1.tmp".
  path.append('/').append(prefix).append(user).append(".tmp");
  return true;
}

bool cachePath(const ZxString& user, ZxString& path) { return userTempFile("supervisor_", user, path); }

bool isFresh(int64_t modified, int64_t configModified, int64_t now) {
  // Both bounds are strict. With zx.conf modified at 1000, a file modified at 1500 is fresh at now
  // 2099 (age 599) and stale at 2100, and one modified at 1000 is stale at once.
  return modified > configModified && now - modified < kMaxAgeSeconds;
}

bool readCachedSupervisor(const ZxString& user, ZxString& address) {
  ZxString path;
  if (!cachePath(user, path)) return false;
  int64_t modified = 0;
  if (!os::modificationTime(path, &modified)) return false;
  int64_t configModified = 0;
  if (!os::modificationTime(defaultString(ZxSetting::kClientConfigFile), &configModified)) configModified = 0;
  if (!isFresh(modified, configModified, clockoffset::supervisorUnixNow())) return false;
  ZxString text;
  uint32_t number = 0;
  // The parsed number serves only as a check; the caller gets the text as it was read.
  if (!os::readFile(path, text) || !ZxConnection::parseDottedQuad(text, &number)) return false;
  address = text;
  return true;
}

bool writeCachedSupervisor(const ZxString& user, const ZxString& address) {
  uint32_t number = 0;
  // The address is checked before writing, so the file never holds text that the reader's same
  // check would reject.
  if (!ZxConnection::parseDottedQuad(address, &number)) return false;
  ZxString path;
  if (!cachePath(user, path)) return false;
  return os::replaceFile(path, address);
}

}  // namespace usercache

}  // namespace zx
