// The client library's version text.
#include "client/zx_version.h"

namespace zx {

const char* zxVersionText() { return "5.4-0"; }

}  // namespace zx
