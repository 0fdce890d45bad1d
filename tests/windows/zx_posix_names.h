// The POSIX names the tests use, in the C runtime's words, for the Windows
// build of the tests (included ahead of every test source there). Where
// Windows has no such thing (named pipes, links, a superuser) the call
// fails as a POSIX system without the feature would; the tests that need
// the feature are skipped by name in tests/CMakeLists.txt.
#pragma once

#if defined(_WIN32)

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && std::getenv(name)) return 0;
  return _putenv_s(name, value);
}
inline int unsetenv(const char* name) { return _putenv_s(name, ""); }
inline int mkdir(const char* path, int) { return _mkdir(path); }
inline char* mkdtemp(char* pattern) {
  if (_mktemp_s(pattern, std::strlen(pattern) + 1) != 0) return nullptr;
  return _mkdir(pattern) == 0 ? pattern : nullptr;
}
inline int mkfifo(const char*, int) {
  errno = ENOSYS;
  return -1;
}
inline int symlink(const char*, const char*) {
  errno = ENOSYS;
  return -1;
}
inline int lstat(const char* path, struct stat* info) { return stat(path, info); }
// No account is the superuser: the tests' "root reads everything" cases
// do not apply.
inline unsigned int geteuid() { return 1000; }
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef S_ISLNK
#define S_ISLNK(mode) 0
#endif
#ifndef S_ISFIFO
#define S_ISFIFO(mode) 0
#endif

#endif  // _WIN32
