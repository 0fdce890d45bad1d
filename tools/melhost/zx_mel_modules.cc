// Maya modules: reading module files, applying their entries to the
// environment, and finding a plug-in by name.
#include "zx_mel_modules.h"

#include <mayahost/host.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "os/zx_os_files.h"
#include "zx_mel_files.h"
#include "zx_mel_system.h"

using namespace zx;

namespace mel {
namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Sets `name`, or appends to it with the path separator.
void setEnv(const std::string& name, const std::string& value, bool append) {
  // Appending happens only when the variable already holds text; an unset or empty variable just
  // takes `value`, so no leading separator appears.
  std::string old = env(name.c_str());
  std::string now = append && !old.empty() ? old + kListSeparator + value : value;
  setEnvironment(name, now);
}

std::vector<std::string> splitPath(const std::string& list) {
  std::vector<std::string> parts;
  std::stringstream in(list);
  std::string part;
  // Empty pieces are dropped, so "a::b" or a trailing separator gives just "a" and "b".
  while (std::getline(in, part, kListSeparator))
    if (!part.empty()) parts.push_back(part);
  return parts;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

std::string under(const std::string& root, const std::string& path) {
  if (path.empty()) return root;
  if (isAbsolutePath(path)) return path;
  // A relative path is joined to `root` after dropping one leading "./": "./lib" under "/m" gives
  // "/m/lib". An empty path yields `root` itself.
  return root + "/" + (path.compare(0, 2, "./") == 0 ? path.substr(2) : path);
}

bool isRegular(const std::string& path) {
  return zx::os::isRegularFile(ZxString(path.data(), static_cast<int>(path.size())));
}

struct Module {
  bool applies = false;
  std::string root, plugins, scripts;
  std::vector<std::string> lines;  // its environment lines, in order
};

// The header line "+ [KEY:VALUE]... NAME VERSION PATH" of an entry in the
// module file's folder `dir`; false when the line is not one.
bool parseHeader(const std::string& line, const std::string& dir, std::string& name, Module& m) {
  std::istringstream in(line);
  std::string word;
  in >> word;
  if (word != "+" && word != "-") return false;
  bool enabled = word == "+";
  bool fits = true;
  std::vector<std::string> rest;
  while (in >> word) {
    size_t colon = word.find(':');
    // KEY:VALUE words count only before NAME, and only when the key is all capital letters A to Z.
    // Unknown keys are accepted and ignored.
    if (rest.empty() && colon != std::string::npos && colon > 0 &&
        std::all_of(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(colon),
                    [](char c) { return c >= 'A' && c <= 'Z'; })) {
      std::string key = word.substr(0, colon), value = word.substr(colon + 1);
      if (key == "PLATFORM" && value != modulePlatform()) fits = false;
      if (key == "MAYAVERSION" && value != mayaVersionOf(mayahost::apiVersion())) fits = false;
      continue;
    }
    rest.push_back(word);
    // Reading stops after NAME and VERSION, so the rest of the line, inner spaces included,
    // becomes PATH.
    if (rest.size() == 2) break;
  }
  std::string path;
  std::getline(in, path);
  path = trim(path);
  // A line with fewer than two words or no PATH is not a header, so inside an entry the caller
  // treats it as a body line.
  if (rest.size() < 2 || path.empty()) return false;
  name = rest[0];
  // The module is reset first, so no folders or lines from an earlier entry carry over.
  m = Module();
  m.applies = enabled && fits;
  m.root = under(dir, path);
  m.plugins = m.root + "/plug-ins";
  m.scripts = m.root + "/scripts";
  return true;
}

// One line of an entry's body: a folder override or an environment line.
void parseBodyLine(const std::string& line, Module& m) {
  for (const char* key : {"plug-ins:", "scripts:"}) {
    // The match is a case-sensitive prefix at the start of the trimmed line. A relative folder is
    // taken under the module root, not the module file's folder.
    if (line.compare(0, std::char_traits<char>::length(key), key) == 0) {
      std::string dir = under(m.root, trim(line.substr(std::char_traits<char>::length(key))));
      (key[0] == 'p' ? m.plugins : m.scripts) = dir;
      return;
    }
  }
  m.lines.push_back(line);
}

// "VAR op value" with op one of = += := +:=.
void applyEnvLine(const std::string& line, const std::string& root) {
  // Only the first '=' splits the line, so the value may itself contain '='.
  size_t eq = line.find('=');
  if (eq == std::string::npos) return;
  std::string left = trim(line.substr(0, eq));
  std::string value = trim(line.substr(eq + 1));
  bool relative = false, append = false;
  // Trailing ':' and '+' are stripped in any order. For example, "P +:= bin" leaves "P +", sets
  // `relative`, then strips '+' and sets `append`, giving the name "P".
  while (!left.empty() && (left.back() == ':' || left.back() == '+')) {
    (left.back() == ':' ? relative : append) = true;
    left.pop_back();
  }
  std::string name = trim(left);
  // A line without '=', or whose name still holds a space or tab, changes nothing.
  if (name.empty() || name.find_first_of(" \t") != std::string::npos) return;
  setEnv(name, relative ? under(root, value) : value, append);
}

void apply(const Module& m) {
  // The folders are appended before the environment lines. A later "MAYA_PLUG_IN_PATH = x" line
  // therefore replaces them.
  setEnv("MAYA_PLUG_IN_PATH", m.plugins, true);
  setEnv("MAYA_SCRIPT_PATH", m.scripts, true);
  for (const std::string& line : m.lines) applyEnvLine(line, m.root);
}

// Reads one module file, applying each fitting entry whose name is new.
void readModuleFile(const std::string& file, const std::string& dir, std::set<std::string>& applied) {
  std::string text, error;
  if (readScriptFile(file, text, error) != ScriptRead::kOk) return;
  std::istringstream in(text);
  std::string line, name;
  Module current;
  bool inEntry = false;
  auto finish = [&]() {
    // A name is recorded only when its entry applies. An entry that does not fit leaves the name
    // free for a later fitting one, and `applied` is shared across every file.
    if (inEntry && current.applies && applied.insert(name).second) apply(current);
  };
  while (std::getline(in, line)) {
    std::string t = trim(line);
    if (t.empty() || t[0] == '#' || t.compare(0, 2, "//") == 0) continue;
    Module next;
    std::string nextName;
    // Header parsing is tried before body parsing, so a "+" or "-" line with enough words always
    // starts a new entry. Lines before the first header are ignored.
    if (parseHeader(t, dir, nextName, next)) {
      finish();
      current = next;
      name = nextName;
      inEntry = true;
    } else if (inEntry) {
      parseBodyLine(t, current);
    }
  }
  // The last entry has no following header, so it is flushed here.
  finish();
}

}  // namespace

const char* modulePlatform() {
#if defined(_WIN32)
  return "win64";
#elif defined(__APPLE__)
  return "mac";
#else
  return "linux";
#endif
}

std::string mayaVersionOf(long apiVersion) {
  // Versions of six digits count the year in hundreds (200800), later ones
  // in ten-thousands (20200000).
  return std::to_string(apiVersion >= 10000000 ? apiVersion / 10000 : apiVersion / 100);
}

void applyModules() {
  std::set<std::string> applied;
  for (const std::string& dir : splitPath(env("MAYA_MODULE_PATH"))) {
    std::vector<std::string> files;
    std::error_code ec;
    // Errors are reported through `ec` instead of exceptions. A missing or unreadable folder
    // yields no files, and a failure partway through ends that folder's listing.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::string path = it->path().string();
      if (it->path().extension() == ".mod" && isRegular(path)) files.push_back(path);
    }
    // Sorting full path strings within one folder orders the files by name.
    std::sort(files.begin(), files.end());
    for (const std::string& f : files) readModuleFile(f, dir, applied);
  }
}

std::string findPlugin(const std::string& name) {
  // An empty name comes back unchanged, which is the same as the not-found result.
  if (name.empty() || lastSeparator(name) != std::string::npos) return name;
  bool hasExtension = name.find('.') != std::string::npos;
  for (const std::string& dir : splitPath(env("MAYA_PLUG_IN_PATH"))) {
    for (const std::string& file : {name, name + kPluginExtension}) {
      // The bare name is tried only when it contains a '.'. So "foo" tries only "foo" plus the
      // extension, while "foo.so" tries "foo.so" first.
      if (file == name && !hasExtension) continue;
      std::string path = dir + "/" + file;
      if (isRegular(path)) return path;
    }
  }
  // The current-folder fallback tries only the name as given, never with the extension added.
  return isRegular(name) ? "./" + name : "";
}

}  // namespace mel
