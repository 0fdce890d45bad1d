// The C API's handles: options, messages, log lines, cancel, and the status
// of a failure.
#include "api/zx_api_client.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "client/zx_last_error.h"
#include "client/zx_version.h"
#include "commands/zx_job_selection.h"
#include "commands/zx_supervisor_text.h"
#include "util/zx_out_of_memory.h"

namespace zx {

namespace api {

namespace {

// The level of a line by its word: "ERROR: " (also after a stamp's
// "] host : "), "WARNING: ", "INFO: "; a line for standard error is an error.
int levelOf(ZxLineSink::Kind kind, const char* text, int n) {
  const std::string line(text, static_cast<size_t>(n));
  if (line.find("WARNING: ") != std::string::npos) return ZX_LOG_WARNING;
  if (line.find("INFO: ") != std::string::npos && line.find("ERROR: ") == std::string::npos)
    return ZX_LOG_INFO;
  if (kind == ZxLineSink::kError) return ZX_LOG_ERROR;
  return line.find("ERROR: ") != std::string::npos ? ZX_LOG_ERROR : ZX_LOG_INFO;
}

}  // namespace

// Computes the level first, then copies the n bytes so the callback gets a NUL-terminated text.
// Only lines that are not info are kept for the message. So a standard-error line with "INFO: "
// and no "ERROR: " goes to the callback but is not kept.
void CallLines::line(Kind kind, const char* text, int n) {
  const int level = levelOf(kind, text, n);
  std::string copy(text, static_cast<size_t>(n));
  if (client_.log) client_.log(client_.logUser, level, copy.c_str());
  if (level != ZX_LOG_INFO) kept_.push_back(std::move(copy));
}

// The call points at the handle's cancel flag and at `lines`, so neither the handle nor `lines`
// may end before the call does. A zx_cancel() made while the call runs is seen through that
// pointer.
void prepareCall(zx_client& client, ZxCall& call, CallLines& lines) {
  call.supervisor = client.supervisor;
  call.port = client.port;
  call.timeoutMs = client.timeoutMs;
  call.user = client.user;
  call.cancel = &client.cancel;
  call.lines = &lines;
}

// The message is the line, then each kept line after a newline. For example, "h:1 refused: x" with
// kept ["WARNING: y"] becomes "h:1 refused: x\nWARNING: y".
void keepFailure(zx_client& client, const std::string& line, int errorCode, const CallLines& lines) {
  client.errorCode = errorCode;
  client.message = line;
  for (const std::string& kept : lines.kept()) {
    client.message += '\n';
    client.message += kept;
  }
}

// Transport and answer failures share ZX_E_TRANSPORT. kNone and kInternal fall through to
// ZX_E_INTERNAL.
int statusOf(const ZxCall& call) {
  switch (call.failure()) {
    case ZxCall::Failure::kTransport:
    case ZxCall::Failure::kAnswer:
      return ZX_E_TRANSPORT;
    case ZxCall::Failure::kRefused:
      return ZX_E_REFUSED;
    case ZxCall::Failure::kMemory:
      return ZX_E_NOMEM;
    case ZxCall::Failure::kCancelled:
      return ZX_E_CANCELLED;
    case ZxCall::Failure::kTimedOut:
      return ZX_E_TIMEOUT;
    case ZxCall::Failure::kNone:
    case ZxCall::Failure::kInternal:
      break;
  }
  return ZX_E_INTERNAL;
}

std::string failureLine(const ZxCall& call) {
  const ZxString line = callFailureLine(call);
  // Copies by length, so inner zero bytes of the line survive.
  return std::string(line.c_str(), static_cast<size_t>(line.length()));
}

char* handOut(const char* text, size_t n) {
  // Uses malloc so that zx_free()'s std::free releases it. The extra byte holds the NUL, so n == 0
  // yields "".
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (!copy) {
    // The shortage is recorded with oom::note() before null is answered.
    oom::note();
    return nullptr;
  }
  // With n == 0 nothing is copied, so `text` is not read.
  if (n > 0) std::memcpy(copy, text, n);
  copy[n] = '\0';
  return copy;
}

}  // namespace api

}  // namespace zx

using zx::ZxString;
namespace api = zx::api;

namespace {

using json = nlohmann::json;

// The options of a new handle, read strictly: every key known, every value
// of its type.
bool readOptions(const char* text, zx_client& client, std::string& error) {
  // A null text keeps the handle's defaults.
  if (!text) return true;
  // Parsing without exceptions turns bad JSON into a discarded value instead of a throw.
  const json options = json::parse(text, nullptr, false);
  if (options.is_discarded() || !options.is_object()) {
    error = "options: not a JSON object";
    return false;
  }
  // Keys are applied as they are read, so on a later refusal the earlier keys are already set in
  // `client`.
  for (auto item = options.begin(); item != options.end(); ++item) {
    const std::string& key = item.key();
    const json& value = item.value();
    if (key == "supervisor") {
      if (!value.is_string()) {
        error = "options: supervisor: expected a string \"host[:port]\"";
        return false;
      }
      const std::string s = value.get<std::string>();
      ZxString host;
      int port = 0;
      ZxString why;
      if (!zx::readSupervisorText(ZxString(s.c_str(), static_cast<int>(s.size())), host, port, why)) {
        error = std::string("options: ") + why.c_str();
        return false;
      }
      client.supervisor = host;
      client.port = port;
    } else if (key == "timeout") {
      if (!value.is_number()) {
        error = "options: timeout: expected a number of seconds";
        return false;
      }
      const double seconds = value.get<double>();
      // The negated comparison also rejects NaN.
      if (!(seconds > 0) || seconds > 86400 || !std::isfinite(seconds)) {
        error = "options: timeout: " + value.dump() + " seconds is not above 0 and at most 86400";
        return false;
      }
      // Rounds up, so a tiny positive timeout never becomes 0 ms. For example, 0.0001 s gives
      // ceil(0.1) = 1 ms, and 1.5 s gives 1500 ms.
      const double ms = std::ceil(seconds * 1000);
      client.timeoutMs = static_cast<int64_t>(ms);
    } else if (key == "user") {
      // An empty name or one with an inner zero byte is refused.
      if (!value.is_string() || value.get<std::string>().empty() ||
          value.get<std::string>().find('\0') != std::string::npos) {
        error = "options: user: expected a user name";
        return false;
      }
      const std::string s = value.get<std::string>();
      client.user = ZxString(s.c_str(), static_cast<int>(s.size()));
    } else {
      error = "options: unknown key '" + key + "'";
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" {

const char* zx_version(void) { return zx::zxVersionText(); }

int zx_api_version(void) { return ZX_API_VERSION; }

// When the options are refused, the handle is still handed out with its message, so the caller can
// read zx_client_message() and must free it.
int zx_client_new(const char* options_json, zx_client** out) {
  if (!out) return ZX_E_MISUSE;
  *out = nullptr;
  zx_client* client = new (std::nothrow) zx_client;
  if (!client) return ZX_E_NOMEM;
  try {
    std::string error;
    if (!readOptions(options_json, *client, error)) {
      client->message = error;
      *out = client;
      return ZX_E_INPUT;
    }
  } catch (...) {
    delete client;
    return ZX_E_NOMEM;
  }
  *out = client;
  return ZX_OK;
}

void zx_client_free(zx_client* client) { delete client; }

// A null handle reads as an empty message. The pointer stays valid only until the message changes.
const char* zx_client_message(const zx_client* client) { return client ? client->message.c_str() : ""; }

int zx_client_error_code(const zx_client* client) { return client ? client->errorCode : 0; }

void zx_cancel(zx_client* client) {
  // The flag stays set across calls until zx_cancel_reset() clears it.
  if (client) client->cancel.store(1, std::memory_order_relaxed);
}

void zx_cancel_reset(zx_client* client) {
  if (client) client->cancel.store(0, std::memory_order_relaxed);
}

void zx_set_log(zx_client* client, zx_log_fn log, void* user) {
  if (!client) return;
  client->log = log;
  client->logUser = user;
}

// Releases texts from handOut(), which come from malloc.
void zx_free(void* text) { std::free(text); }

}  // extern "C"
