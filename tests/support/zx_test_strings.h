// The one string helper the tests share.
#pragma once

#include <cstddef>
#include <string>

#include "util/zx_string.h"

namespace zx {

// The bytes of `s` (inner zero bytes included) as a std::string, for
// comparisons and failure messages.
inline std::string str(const ZxString& s) { return std::string(s.c_str(), static_cast<size_t>(s.length())); }

}  // namespace zx
