// ZxJobId: the id texts of job identifiers.
#include "model/zx_job_id.h"

namespace zx {

// Produces and parses the dotted text of a job id: idText builds it through appendTo, fromIdText
// reads it back, and a whole-job sub id adds no suffix.
void ZxJobId::appendTo(ZxString& out) const {
  out.appendInt(id_);
  if (subId_ == kAllSubjobs)
    out.append(".*");
  else if (subId_ >= 0)
    out.append('.').appendInt(subId_);
}

ZxString ZxJobId::idText() const {
  ZxString s;
  appendTo(s);
  return s;
}

void ZxJobId::fromIdText(const ZxString& text) {
  const char* s = text.c_str();
  int n = text.length();
  int dot = 0;
  while (dot < n && s[dot] != '.') ++dot;
  id_ = ZxString(s, dot).toInt();
  subId_ = kWholeJob;
  // A trailing dot with nothing after it, as in "12.", leaves the sub id at kWholeJob.
  if (dot + 1 < n) {
    if (s[dot + 1] == '*')
      subId_ = kAllSubjobs;
    else
      subId_ = ZxString(s + dot + 1, n - dot - 1).toInt();
  }
}

int ZxJobId::idModulo(int n) const {
  // Any id modulo -1 is 0, and skipping it avoids the overflow of INT_MIN % -1.
  if (n == 0 || n == -1) return 0;
  return id_ % n;
}

std::ostream& operator<<(std::ostream& os, const ZxJobId& id) { return os << id.idText(); }

}  // namespace zx
