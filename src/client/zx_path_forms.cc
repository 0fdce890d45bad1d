// Path forms and the readings of a path through a job's maps.
#include "client/zx_path_forms.h"

#include <cstring>

#include "os/zx_os_storage.h"

namespace zx {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Only ASCII letters are raised; every other byte is returned unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The copy is built from the length, not the terminator, so any embedded zero byte stays in it.
std::string text(const ZxString& s) { return std::string(s.c_str(), static_cast<size_t>(s.length())); }

// The length of `path` without the separators at its end ("C:\" keeps its
// one, "/" stays "/").
size_t trimmedLength(const std::string& path) {
  size_t n = path.size();
  // For "/a//" the loop drops back to "/a"; "/" stops at n == 1; "C:\" stops at n == 3.
  while (n > 1 && isSeparator(path[n - 1])) {
    if (n == 3 && path[1] == ':') break;
    --n;
  }
  return n;
}

}  // namespace

ZxPathForm pathFormOf(const ZxString& value) {
  const char* p = value.c_str();
  const int n = value.length();
  if (n == 0 || n > 4096) return ZxPathForm::kNone;
  for (int i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    // Control bytes, DEL and ';' make any text not one path.
    if (c < 0x20 || c == 0x7F || c == ';') return ZxPathForm::kNone;
  }
  if (n >= 3 && isLetter(p[0]) && p[1] == ':' && isSeparator(p[2])) return ZxPathForm::kDrive;
  if (n >= 3 && isSeparator(p[0]) && isSeparator(p[1])) {
    // "\\?\..." and "\\.\..." name devices, not shares; "///" names nothing.
    if (isSeparator(p[2]) || ((p[2] == '?' || p[2] == '.') && (n == 3 || isSeparator(p[3]))))
      return ZxPathForm::kNone;
    return ZxPathForm::kShare;
  }
  // A single leading '/' means POSIX, and "/" alone counts too.
  if (p[0] == '/' && (n == 1 || p[1] != '/')) {
    // "/a:/b" is a search path, not one path.
    for (int i = 0; i + 1 < n; ++i)
      if (p[i] == ':' && p[i + 1] == '/') return ZxPathForm::kNone;
    return ZxPathForm::kPosix;
  }
  // Relative paths such as "a/b" and "C:a" get no form.
  return ZxPathForm::kNone;
}

ZxString pathToLookUp(const ZxString& path) {
  const char* p = path.c_str();
  const int n = path.length();
  int last = -1;
  for (int i = 0; i < n; ++i)
    if (isSeparator(p[i])) last = i;
  static const char kPatternMarks[] = "#%$@<[*?";
  bool pattern = false;
  // The check runs only over the last name: in "/a#b/c.exr" the '#' lies in a folder, so the path
  // itself is returned.
  for (int i = last + 1; i < n && !pattern; ++i) pattern = std::strchr(kPatternMarks, p[i]) != nullptr;
  if (!pattern) return path;
  // A bare pattern such as "*.exr" has no folder, so the result is empty.
  if (last < 0) return ZxString();
  // The folder keeps its separator when it is a root ("/", "C:\").
  const bool root = last == 0 || (last == 2 && p[1] == ':');
  return ZxString(p, root ? last + 1 : last);
}

ZxString mountedShare(const ZxString& path, const ZxEnv& env) {
  if (pathFormOf(path) != ZxPathForm::kDrive) return ZxString();
  const char drive = upper(path.charAt(0));
  ZxString found;
  env.mounts().forEach([&](const ZxString& name, const ZxString* target) {
    // Only a two-character name made of the same letter, in either case, and ':' matches.
    if (!target || name.length() != 2 || upper(name.charAt(0)) != drive || name.charAt(1) != ':') return;
    // If several entries match, each replaces the one found before it in forEach's order.
    if (pathFormOf(*target) == ZxPathForm::kShare) found = *target;
  });
  return found;
}

std::vector<ZxMappedPath> mapThroughPathMap(const ZxString& path, const ZxPathMap& map) {
  ZxMappedPath best[2];  // [0] Windows, [1] POSIX
  bool have[2] = {false, false};
  const std::string whole = text(path);
  map.directMap().forEach([&](const ZxString& source, const ZxString* target) {
    if (!target) return;
    const ZxPathForm sourceForm = pathFormOf(source);
    const ZxPathForm targetForm = pathFormOf(*target);
    if (sourceForm == ZxPathForm::kNone || targetForm == ZxPathForm::kNone) return;
    // The source's form decides the matching rule, so drive and share sources match without regard
    // to case.
    if (!os::isInsideFolder(path, source, isWindowsForm(sourceForm))) return;
    const std::string from = text(source);
    // Trimming the trailing separators from the source makes the rest begin at the separator that
    // follows it.
    const size_t cut = trimmedLength(from);
    const int slot = isWindowsForm(targetForm) ? 0 : 1;
    // A longer source replaces the current best; one of equal length leaves the earlier entry in
    // place.
    if (have[slot] && best[slot].source.size() >= from.size()) return;
    std::string to = text(*target);
    to.resize(trimmedLength(to));
    // The rest keeps its names and takes the target form's separators: a
    // share written with "/" keeps "/".
    const char separator =
        targetForm == ZxPathForm::kPosix || (targetForm == ZxPathForm::kShare && to[0] == '/') ? '/' : '\\';
    std::string rest = whole.substr(cut < whole.size() ? cut : whole.size());
    for (char& c : rest)
      if (isSeparator(c)) c = separator;
    // With source "P:\shots", target "/mnt/p/" and path "P:\shots\a.mb", the target trims to
    // "/mnt/p" and the rest "\a.mb" becomes "/a.mb", giving "/mnt/p/a.mb". A root target such as
    // "/" keeps its separator, so the rest's leading one is dropped here.
    if (!rest.empty() && !to.empty() && isSeparator(to.back()) && isSeparator(rest[0])) rest.erase(0, 1);
    // With source "C:\" (cut 3) the rest "a.mb" has no separator, so with target "/mnt/c" one is
    // inserted, giving "/mnt/c/a.mb".
    if (!rest.empty() && !to.empty() && !isSeparator(to.back()) && !isSeparator(rest[0]))
      rest.insert(rest.begin(), separator);
    best[slot] = ZxMappedPath{slot == 0, from, to + rest};
    have[slot] = true;
  });
  std::vector<ZxMappedPath> out;
  // Slot 0 is pushed first, so a Windows reading always comes before a POSIX one.
  for (int i = 0; i < 2; ++i)
    if (have[i]) out.push_back(best[i]);
  return out;
}

}  // namespace zx
