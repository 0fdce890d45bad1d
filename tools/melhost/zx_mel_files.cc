// Script files through the OS layer's non-blocking, regular-files-only reader.
#include "zx_mel_files.h"

#include "os/zx_os_files.h"
#include "util/zx_string.h"

using namespace zx;

namespace mel {

// `out` is cleared first, so any failure leaves it empty. Only kNotFound maps to kMissing, which
// lets sourceScript try its next candidate path. Every other failure sets `error` and ends the
// search.
ScriptRead readScriptFile(const std::string& path, std::string& out, std::string& error) {
  out.clear();
  ZxString text;
  zx::os::ReadFailure why = zx::os::ReadFailure::kNone;
  if (!zx::os::readFile(ZxString(path.data(), static_cast<int>(path.size())), text, &why)) {
    switch (why) {
      case zx::os::ReadFailure::kNotFound:
        return ScriptRead::kMissing;
      case zx::os::ReadFailure::kNotRegular:
        error = "\"" + path + "\" is not a regular file";
        break;
      case zx::os::ReadFailure::kTooLarge:
        error = "\"" + path + "\" is too large";
        break;
      default:
        error = "cannot read \"" + path + "\"";
        break;
    }
    return ScriptRead::kFailed;
  }
  // The length is checked again against the host's own limit, whatever limit readFile applied.
  if (text.length() > kMaxScriptBytes) {
    error = "\"" + path + "\" is too large";
    return ScriptRead::kFailed;
  }
  // An explicit length is used, so embedded NUL bytes of the script are kept.
  out.assign(text.c_str(), static_cast<size_t>(text.length()));
  return ScriptRead::kOk;
}

}  // namespace mel
