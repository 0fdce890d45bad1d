// Windows path tests, folder listings and whole-file reads and writes. Paths
// are UTF-8 inside the library and reach the system in their UTF-16 forms.
#include "os/zx_os_files.h"

#include <atomic>
#include <new>
#include <string>
#include <utility>

#include "os/zx_os_internal.h"
#include "os/zx_os_win.h"
#include "util/zx_out_of_memory.h"

namespace zx {

namespace os {

namespace {

using detail::hasNul;
using detail::testable;

// The UTF-16 form of a path the file layer may pass on; empty for an empty
// path, one holding a NUL byte, or one that cannot be converted.
std::wstring systemPath(const ZxString& path) {
  if (path.isEmpty() || hasNul(path)) return std::wstring();
  return win::wide(path);
}

// A handle closed however its scope ends.
struct Handle {
  HANDLE h;
  explicit Handle(HANDLE handle) : h(handle) {}
  ~Handle() {
    if (valid()) CloseHandle(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return h != INVALID_HANDLE_VALUE && h != nullptr; }
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Whether an open handle is a file on disk (not a console, a pipe, a device
// such as NUL or COM1).
bool onDisk(HANDLE h) { return GetFileType(h) == FILE_TYPE_DISK; }

int64_t unixSeconds(const FILETIME& t) {
  const uint64_t ticks = (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  // 100-nanosecond ticks since 1601; 1970 is 11644473600 seconds later.
  return static_cast<int64_t>(ticks / 10000000ULL) - 11644473600LL;
}

// Writes all n bytes to h; false on any error.
bool writeAll(HANDLE h, const char* p, long long n) {
  while (n > 0) {
    const DWORD chunk = n > (1LL << 30) ? DWORD{1} << 30 : static_cast<DWORD>(n);
    DWORD written = 0;
    if (!WriteFile(h, p, chunk, &written, nullptr) || written == 0) return false;
    p += written;
    n -= written;
  }
  return true;
}

// A new file beside `target` (the same folder), created exclusively. Answers
// its handle and sets `name`, or INVALID_HANDLE_VALUE.
HANDLE createBeside(const std::wstring& target, std::wstring& name) {
  static std::atomic<unsigned int> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + L".tmp" + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(++counter);
    HANDLE h =
        CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

// The file, reached through any links, as the file system names it
// ("\\?\C:\a\b" given back as "C:\a\b").
bool finalPath(const std::wstring& path, std::wstring& out) {
  Handle h(
      CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.valid()) return false;
  std::wstring name(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h.h, &name[0], static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
  if (n >= name.size()) {
    name.resize(n + 1);
    n = GetFinalPathNameByHandleW(h.h, &name[0], static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
  }
  if (n == 0 || n >= name.size()) return false;
  name.resize(n);
  if (name.compare(0, 8, L"\\\\?\\UNC\\") == 0)
    name = L"\\\\" + name.substr(8);
  else if (name.compare(0, 4, L"\\\\?\\") == 0)
    name = name.substr(4);
  out = name;
  return true;
}

// Moves the new file over the target in one step, through to the disk.
bool moveOver(const std::wstring& from, const std::wstring& to) {
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// Whether the last component of `name` is a reserved device name (CON,
// PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, any case, with or without an
// extension or trailing blanks): in any folder it names the device, not a
// file.
bool reservedName(const std::wstring& name) {
  const size_t slash = name.find_last_of(L"\\/:");
  std::wstring base = name.substr(slash == std::wstring::npos ? 0 : slash + 1);
  base = base.substr(0, base.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.pop_back();
  for (wchar_t& c : base) c = static_cast<wchar_t>(towupper(c));
  if (base == L"CON" || base == L"PRN" || base == L"AUX" || base == L"NUL") return true;
  return base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0) &&
         base[3] >= L'1' && base[3] <= L'9';
}

}  // namespace

PathKind detail::kindOf(const ZxString& path) {
  const std::wstring name = systemPath(path);
  if (name.empty()) return PathKind::kAbsent;
  if (reservedName(name)) return PathKind::kOther;
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kAbsent;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::kDirectory;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return PathKind::kOther;
  // Reserved names (CON, NUL, COM1, in any folder) answer attributes like a
  // file; the handle says what they are.
  Handle h(CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
  if (h.valid() && !onDisk(h.h)) return PathKind::kOther;
  return PathKind::kFile;
}

bool isRegularFile(const ZxString& path) { return detail::kindOf(path) == PathKind::kFile; }

namespace {

// listDirectory() but for the failed allocations of its wide paths, which
// throw (std::wstring).
bool listInto(const ZxString& dir, ZxBaseList<ZxString>& names) {
  if (!testable(dir)) return false;
  std::wstring pattern = systemPath(dir);
  if (pattern.empty()) return false;
  if (pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW(pattern.c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) {
    // An empty drive root has no "." entry: nothing found, yet listed.
    return GetLastError() == ERROR_FILE_NOT_FOUND && pathKind(dir) == PathKind::kDirectory;
  }
  // Closed however the loop ends.
  struct Closer {
    HANDLE h;
    ~Closer() { FindClose(h); }
  } closer{find};
  do {
    const wchar_t* name = entry.cFileName;
    if (wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0) continue;
    oom::Watch converting;
    ZxString text = win::utf8(name);
    if (converting.failed() || !names.appendNew(std::move(text))) return false;  // out of memory, noted
  } while (FindNextFileW(find, &entry));
  return true;
}

}  // namespace

bool listDirectory(const ZxString& dir, ZxBaseList<ZxString>& names) {
  try {
    return listInto(dir, names);
  } catch (const std::bad_alloc&) {
    oom::note();  // the handle was closed on the way out
    return false;
  }
}

bool readFile(const ZxString& path, ZxString& out, ReadFailure* why) {
  ReadFailure ignored;
  ReadFailure& failure = why ? *why : ignored;
  failure = ReadFailure::kNone;
  out.clear();
  const std::wstring name = systemPath(path);
  if (name.empty()) {
    failure = ReadFailure::kNotFound;
    return false;
  }
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (reservedName(name) ||
      (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))) {
    failure = ReadFailure::kNotRegular;
    return false;
  }
  // Opening a pipe or a device does not wait; the type check then refuses
  // everything that is not a file on disk.
  Handle h(CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr));
  if (!h.valid()) {
    const DWORD e = GetLastError();
    failure = e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND || e == ERROR_INVALID_NAME ||
                      e == ERROR_BAD_NETPATH || e == ERROR_BAD_NET_NAME || e == ERROR_INVALID_DRIVE
                  ? ReadFailure::kNotFound
                  : ReadFailure::kUnreadable;
    return false;
  }
  LARGE_INTEGER size;
  if (!onDisk(h.h) || !GetFileSizeEx(h.h, &size)) {
    failure = ReadFailure::kNotRegular;
    return false;
  }
  return detail::readWhole(path, size.QuadPart, out, failure, [&h](char* buffer, size_t room) -> long long {
    DWORD n = 0;
    const DWORD ask = room > MAXDWORD ? MAXDWORD : static_cast<DWORD>(room);
    return ReadFile(h.h, buffer, ask, &n, nullptr) ? static_cast<long long>(n) : -1;
  });
}

bool writeFile(const ZxString& path, const char* bytes, long long n) {
  if (n < 0 || (n > 0 && !bytes)) return false;
  std::wstring target = systemPath(path);
  if (target.empty() || reservedName(target)) return false;
  // Writing through a link replaces the file it leads to; a link that leads
  // nowhere is refused, since following it would create a file somewhere
  // the link's maker chose.
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return false;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && !finalPath(target, target)) return false;
    if (detail::kindOf(win::utf8(target.c_str(), static_cast<int>(target.size()))) != PathKind::kFile)
      return false;
  } else {
    const DWORD e = GetLastError();
    if (e != ERROR_FILE_NOT_FOUND) return false;
  }
  std::wstring temporary;
  HANDLE created = createBeside(target, temporary);
  if (created == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  {
    Handle h(created);
    ok = writeAll(h.h, bytes, n) && FlushFileBuffers(h.h);
  }
  if (ok) ok = moveOver(temporary, target);
  if (!ok) DeleteFileW(temporary.c_str());
  return ok;
}

bool resolvedPath(const ZxString& path, ZxString& out) {
  const std::wstring name = systemPath(path);
  std::wstring resolved;
  if (name.empty() || !finalPath(name, resolved)) return false;
  out = win::utf8(resolved.c_str(), static_cast<int>(resolved.size()));
  return !out.isEmpty();
}

bool replaceFile(const ZxString& path, const ZxString& text) {
  if (pathLength(path) >= kMaxPath) return false;
  const std::wstring target = systemPath(path);
  if (target.empty()) return false;
  // A new file beside `path`, moved over it: a link planted at `path` is
  // replaced, never written through.
  std::wstring temporary;
  HANDLE created = createBeside(target, temporary);
  if (created == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  {
    Handle h(created);
    ok = writeAll(h.h, text.c_str(), text.length());
  }
  if (ok) ok = moveOver(temporary, target);
  if (!ok) DeleteFileW(temporary.c_str());
  return ok;
}

bool appendFile(const ZxString& path, const char* bytes, long long n) {
  if (n < 0 || (n > 0 && !bytes)) return false;
  const std::wstring name = systemPath(path);
  if (name.empty()) return false;
  Handle h(CreateFileW(name.c_str(), FILE_APPEND_DATA, kShareAll, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr));
  if (!h.valid()) return false;
  // A file on disk or a character device (NUL); never a pipe.
  const DWORD type = GetFileType(h.h);
  if (type != FILE_TYPE_DISK && type != FILE_TYPE_CHAR) return false;
  return writeAll(h.h, bytes, n);
}

bool removeFile(const ZxString& path) {
  const std::wstring name = systemPath(path);
  return !name.empty() && DeleteFileW(name.c_str()) != 0;
}

bool fileModifiedTime(const ZxString& path, int64_t* seconds) {
  const std::wstring name = systemPath(path);
  if (!seconds || name.empty()) return false;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data)) return false;
  *seconds = unixSeconds(data.ftLastWriteTime);
  return true;
}

}  // namespace os

}  // namespace zx
