// Path forms: which platform a path in a job's package is written for, and
// how the render hosts read it through the job's drive table and path map.
//
// A farm mixes platforms, so a scene written "P:\shots\a.mb" on a Windows
// desktop is read on Linux hosts only through the path map, and a drive
// letter is read on Windows hosts as the share the drive table mounts. The
// client never rewrites a job's paths (the hosts apply the maps); these
// rules tell the user, before submitting, what the hosts will read.
//
// The forms: a drive letter, a letter and ":" followed by "\" or "/"
// ("C:\a", "C:/a"); a share, two separators and a server name
// ("\\srv\share", "//srv/share"); a POSIX path, one "/" and what follows.
//
// The path map's "direct" entries translate by prefix: a path that begins
// with an entry's source (a whole name at a time; "\" and "/" alike; letters
// without case when the source is a drive letter or a share) is read as the
// entry's target followed by the rest, the rest's separators those of the
// target's form. Of several entries whose targets are of one form, the
// longest source wins. The "logical" entries name roots that jobs refer to
// by name; they translate no path and are not applied here.
#pragma once

#include <string>
#include <vector>

#include "model/zx_env.h"
#include "model/zx_path_map.h"
#include "util/zx_string.h"

namespace zx {

enum class ZxPathForm { kNone, kDrive, kShare, kPosix };

// The form of `text` when it is one path, kNone otherwise: empty, longer
// than 4096 bytes, holding a control character (a line break, a tab), a ";"
// (a list of paths), or, for a POSIX path, a ":" followed by "/" (a search
// path "/a:/b") are not one path.
ZxPathForm pathFormOf(const ZxString& text);

// Whether the form is Windows' own (drive letters and shares).
inline bool isWindowsForm(ZxPathForm form) {
  return form == ZxPathForm::kDrive || form == ZxPathForm::kShare;
}

// The folder to look up for `path`: the path itself, or, when its last name
// holds a frame or file pattern ("shot.####.exr", "shot.%04d.exr",
// "shot.[1-100].exr", "tex.<UDIM>.tif", "*.exr"), the folder that holds it
// ("" when there is none).
ZxString pathToLookUp(const ZxString& path);

// The drive table's share for a drive-letter path: the target the table
// holds for its drive ("N:" or "n:") when that target is a share; "" when
// the drive is not in the table or is mapped to anything else (a
// substituted folder of this machine, which no host can reach).
ZxString mountedShare(const ZxString& path, const ZxEnv& env);

// One reading of a path by the hosts of one platform through the path map.
struct ZxMappedPath {
  bool windows = false;  // the target's form is Windows' (else POSIX)
  std::string source;    // the entry's source
  std::string mapped;    // the path as those hosts read it
};

// The readings of `path` through the direct entries of `map`: at most one
// per target form (the longest matching source), Windows' first.
std::vector<ZxMappedPath> mapThroughPathMap(const ZxString& path, const ZxPathMap& map);

}  // namespace zx
