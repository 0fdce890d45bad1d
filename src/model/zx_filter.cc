// ZxFilter: construction from value texts, and makeFilter.
#include "model/zx_filter.h"
#include "util/zx_out_of_memory.h"

#include <new>

namespace zx {

// The value text is read with ZxField's operator parsing, so "<5" stores a value with sign '<' and
// name "5" while the filter keeps sign '='. When zxNew yields null the filter simply has no value.
ZxFilter::ZxFilter(const ZxString& name, const ZxString& valueText) : name_(name) {
  if (ZxField* field = zxNew<ZxField>(valueText)) fields_.append(field);
}

ZxFilter::ZxFilter(const ZxString& name, char sign, const ZxString& valueText) : name_(name), sign_(sign) {
  if (ZxField* field = zxNew<ZxField>(valueText)) fields_.append(field);
}

ZxFilter* makeFilter(const ZxString& name, const ZxString& text) {
  if (text.isEmpty()) return nullptr;
  ZxFilter* filter = zxNew<ZxFilter>(name);
  if (!filter) return nullptr;
  const char* s = text.c_str();
  const int n = text.length();
  int start = 0;
  // The loop runs to i == n so the last piece, which has no separator after it, is still cut. For
  // "a,,b\tc" the pieces are "a", "b" and "c", and the empty piece between the commas fails i >
  // start.
  for (int i = 0; i <= n; ++i) {
    if (i < n && s[i] != '\t' && s[i] != ',' && s[i] != '\n') continue;
    if (i > start) {
      ZxField* field = zxNew<ZxField>(ZxString(s + start, i - start));
      if (field) filter->fields().append(field);
    }
    start = i + 1;
  }
  return filter;
}

}  // namespace zx
