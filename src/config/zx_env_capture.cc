// Filling a job's environment record from the process and from drive map
// texts.
#include "config/zx_env_capture.h"

#include "model/zx_string_list.h"
#include "os/zx_os_env.h"

namespace zx {

namespace envcapture {

// Both lists are emptied first, so each name's position equals its value's position; get() relies
// on that pairing.
void capture(ZxEnv& env) {
  env.keys().clear();
  env.values().clear();
  ZxStringList block;
  os::environmentBlock(block);
  for (int i = 0; i < block.count(); ++i) {
    const ZxString* entry = block.get(i);
    if (!entry) continue;
    const char* s = entry->c_str();
    int n = entry->length();
    // The split is at the first "=". For example, "P=a=b" gives the name "P" and the value "a=b",
    // and an entry without "=" becomes a name with an empty value.
    int eq = 0;
    while (eq < n && s[eq] != '=') ++eq;
    // Out of memory (noted): stop, so that each name keeps its own value.
    if (!env.keys().add(ZxString(s, eq))) break;
    if (!env.values().add(eq < n ? ZxString(s + eq + 1, n - eq - 1) : ZxString())) break;
  }
  captureLocation(env);
}

void captureLocation(ZxEnv& env) {
  ZxString cwd;
  if (os::currentDirectory(cwd)) env.setCwd(cwd);

  ZxStringList names, targets;
  os::driveMounts(names, targets);
  // Names and targets are paired by index, only up to the shorter list; a null at either side
  // skips that pair.
  for (int i = 0; i < names.count() && i < targets.count(); ++i)
    if (names.get(i) && targets.get(i)) env.mounts().insert(*names.get(i), *targets.get(i));
}

ZxString get(const ZxEnv& env, const ZxString& name) {
  const ZxStringList& keys = env.keys();
  const ZxStringList& values = env.values();
  for (int i = 0; i < keys.count(); ++i) {
    const ZxString* key = keys.get(i);
    if (key && *key == name) {
      // The values list can be shorter than the keys list after an out-of-memory stop, so a key
      // past its end yields "".
      const ZxString* value = i < values.count() ? values.get(i) : nullptr;
      return value ? *value : ZxString();
    }
  }
  return ZxString();
}

void clearMounts(ZxEnv& env) { env.mounts().clear(); }

void clearVariables(ZxEnv& env) {
  env.keys().clear();
  env.values().clear();
}

void addDriveMap(ZxEnv& env, const ZxString& text) {
  const char* s = text.c_str();
  int n = text.length();
  int start = 0;
  while (start < n) {
    int end = start;
    while (end < n && s[end] != '\n') ++end;
    int bar = start;
    while (bar < end && s[bar] != '|') ++bar;
    ZxString drive(s + start, bar - start);
    ZxString target;
    if (bar < end) {
      int stop = bar + 1;
      while (stop < end && s[stop] != '|') ++stop;
      target.assign(s + bar + 1, stop - bar - 1);
    }
    env.mounts().insert(drive, target);
    start = end + 1;  // past the LF; a final LF leaves nothing to read
  }
}

}  // namespace envcapture

}  // namespace zx
