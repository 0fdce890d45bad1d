// Files and folders: path tests by file attributes, folder listings, and whole
// file reads and writes, behind a small interface that each platform fills in
// (here: POSIX stat, opendir and open).
//
// Path tests refuse paths of kMaxPath characters or more: such a path is not
// looked at, a "WARNING: <path> exceeds MAX_PATH." line goes to the log, and
// the path counts as absent. The farm's job folders and configuration files are
// shared with machines where longer paths cannot be opened, so a longer path
// would work here and fail there. Characters are counted as Windows counts
// them (pathLength()), on every platform, so a path is refused or taken alike
// everywhere.
#pragma once

#include <cstdint>

#include "util/zx_base_list.h"
#include "util/zx_string.h"

namespace zx {

namespace os {

constexpr int kMaxPath = 260;

// The length of `path` as Windows measures it against kMaxPath: its UTF-16
// units, or its bytes when it is not UTF-8 (the Windows half then reads it in
// the ANSI code page, a unit per byte). "Übung" is 5, not 6.
int64_t pathLength(const ZxString& path);

enum class PathKind { kAbsent, kFile, kDirectory, kOther };

// What `path` names (symbolic links followed). Paths of kMaxPath characters or
// more give kAbsent after the warning above; so does an empty path or one
// holding a NUL byte (no file has such a name).
PathKind pathKind(const ZxString& path);
bool isDirectory(const ZxString& path);
bool isFile(const ZxString& path);
bool exists(const ZxString& path);

// Whether `path` names a regular file (links followed), without the length
// rule of pathKind(): for tools that open files the farm does not share
// (melhost's plug-ins), so that a named pipe or a device is refused before
// an open that would wait on it.
bool isRegularFile(const ZxString& path);

// Appends the name of every entry of the folder `dir` ("." and ".." left out),
// in the order the file system gives them. False when the folder cannot be
// listed (or its path is too long, with the warning, or holds a NUL byte),
// and when memory runs out for a name (noted; the names before it stay).
bool listDirectory(const ZxString& dir, ZxBaseList<ZxString>& names);

// Whole-file reads are capped: nothing the library reads (configuration files,
// job type files, callback libraries, job archives, scripts) comes near this,
// and the cap keeps a hostile or mistaken path (a huge log, a device) from
// exhausting memory.
constexpr long long kMaxReadBytes = 64LL << 20;

// Why readFile() gave up, for callers that say more than "cannot be read".
enum class ReadFailure { kNone, kNotFound, kNotRegular, kTooLarge, kUnreadable };

// Replaces `out` by the bytes of the regular file `path`. False (and `out`
// empty) when the path is not a regular file, cannot be opened or read, holds
// a NUL byte, or is larger than kMaxReadBytes. Opening never blocks: named
// pipes and devices are refused without waiting for a writer. A file refused
// for its size leaves one log warning naming it and the cap. `why`, when
// given, tells which of the failures it was.
bool readFile(const ZxString& path, ZxString& out, ReadFailure* why = nullptr);

// Replaces the file `path` by the n bytes at `bytes`, atomically: they are
// written to a new file beside it (same folder, opened exclusively, never
// following a link), flushed to disk and renamed over `path`, so a failure at
// any point leaves the old file as it was and never a part of the new one.
// A new file gets mode 0644 (less the umask); a replaced one keeps its mode.
// False, with nothing written, when `path` holds a NUL byte or names
// something other than a regular file (a folder, a named pipe, a device, a
// link that leads nowhere); a link to a regular file is written through (the
// file it leads to is replaced). Never blocks on a pipe or device.
bool writeFile(const ZxString& path, const char* bytes, long long n);
bool writeFile(const ZxString& path, const ZxString& text);

// Replaces the file `path` by `text` in one step: the text goes to a new
// file of the same folder, readable by the owner alone (0600), which is
// then renamed over `path`. A reader sees the old content or the new, never
// a part, and an entry planted at `path` (a link to another file) is
// replaced rather than written through. False, with `path` unchanged, when
// any step fails.
bool replaceFile(const ZxString& path, const ZxString& text);

// The modification time of `path` in seconds since 1970, in *seconds.
// False when the path is absent (or refused by the path-length rule).
bool modificationTime(const ZxString& path, int64_t* seconds);

// The log's files (os/zx_os_log.cc hands these to the process-wide sink).
// None of them writes to the log or applies the path-length rule, whose
// warning would go to the very file being written; each refuses an empty
// path or one holding a NUL byte.
//
// appendFile adds the n bytes at `bytes` to the end of `path`, creating it
// (mode 0644 less the umask) when missing. Only a regular file (directly or
// through a link) or a character device (the discard device) is written;
// a named pipe, a socket or a folder is refused, and neither opening nor
// writing ever waits: a pipe without a reader, or a device that is not
// ready, fails at once. False when not every byte was written.
bool appendFile(const ZxString& path, const char* bytes, long long n);
// Deletes the file `path` (a link itself, not what it leads to).
bool removeFile(const ZxString& path);
// The modification time of `path` in seconds since 1970, without the
// path-length rule.
bool fileModifiedTime(const ZxString& path, int64_t* seconds);

// The path with every symbolic link, "." and ".." resolved, as the file
// system names the thing it leads to; false (and `out` unchanged) when it
// cannot be resolved (it does not exist, holds a NUL byte, or is too long).
bool resolvedPath(const ZxString& path, ZxString& out);

// Where the path-length warning goes. Tests and the log integration use it.
void warnPathTooLong(const ZxString& path);

}  // namespace os

}  // namespace zx
