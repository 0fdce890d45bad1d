// The client library's version text, "5.4-0".
#pragma once

namespace zx {

const char* zxVersionText();

}  // namespace zx
