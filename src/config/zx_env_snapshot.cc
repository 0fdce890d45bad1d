// ZxEnvSnapshot: splitting environment entries at their first "=".
#include "config/zx_env_snapshot.h"

#include "model/zx_string_list.h"
#include "os/zx_os_env.h"

namespace zx {

ZxEnvSnapshot::ZxEnvSnapshot() {
  ZxStringList entries;
  os::environmentBlock(entries);
  split(entries);
}

ZxEnvSnapshot::ZxEnvSnapshot(const ZxStringList& entries) { split(entries); }

void ZxEnvSnapshot::split(const ZxStringList& entries) {
  for (int i = 0; i < entries.count(); ++i) {
    const ZxString& entry = *entries.get(i);
    const char* p = entry.c_str();
    int n = entry.length();
    int eq = 0;
    while (eq < n && p[eq] != '=') ++eq;
    // Made in place: a temporary string and its copy would cost twice.
    // When memory runs out (noted) the split stops there, so that every
    // name below the shorter count still stands beside its own value.
    if (!names_.appendNew(p, eq)) break;
    if (!(eq < n ? values_.appendNew(p + eq + 1, n - eq - 1) : values_.appendNew())) break;
  }
}

const ZxString& ZxEnvSnapshot::get(const ZxString& name) const {
  const int n = names_.count() < values_.count() ? names_.count() : values_.count();
  for (int i = 0; i < n; ++i)
    if (*names_.get(i) == name) return *values_.get(i);
  return empty_;
}

}  // namespace zx
