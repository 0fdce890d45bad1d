// pingSupervisor(): a time request through the route, and what the route
// and the answer tell.
#include "client/zx_ping.h"

#include <chrono>

#include "client/zx_reply_checks.h"
#include "message/zx_protocol.h"
#include "model/zx_time.h"
#include "net/zx_clock_offset.h"
#include "net/zx_request.h"

namespace zx {

bool pingSupervisor(ZxCall& call, ZxPing& result) {
  return call.run([&] {
    ZxClient client;
    call.prepare(client);
    ZxRequest request(ZxRequestTag::kTime, nullptr);
    ZxMessage reply;
    ZxTime t0;
    t0.setNow();
    // The steady clock times the round for roundTripMs, apart from the wall-clock readings t0 and
    // t1 taken for the offset, so a wall clock that is set during the round does not change the
    // round-trip figure.
    const auto start = std::chrono::steady_clock::now();
    const bool answered = client.callSupervisor(request.message(), reply);
    // The host is noted before the answer is checked, so the call names the last host the route
    // tried even when no supervisor answered.
    call.noteHost(client.lastHost(), client.lastPort());
    const auto end = std::chrono::steady_clock::now();
    ZxTime t1;
    t1.setNow();
    if (!answered) {
      call.writeErrorLine("ERROR: unable to contact supervisor.");
      replycheck::setErrorFromClient(call, client);
      return false;
    }
    // Resetting clears every field, clockKnown included, that an earlier use of the same result
    // may have left.
    result = ZxPing();
    result.host = client.lastHost();
    result.port = client.lastPort();
    result.source = client.source();
    result.redirectedFrom = client.redirectedFrom();
    result.roundTripMs = std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count();
    replycheck::Check check = replycheck::Check::kOk;
    // An answer without a ZxTime of the expected class still returns true: clockKnown stays false
    // and offsetSeconds stays 0, and the failed check is not reported.
    if (const ZxTime* s = replycheck::contentAs<ZxTime>(reply, &check)) {
      result.clockKnown = true;
      result.offsetSeconds = clockoffset::offsetOf(t0.value(), t1.value(), s->value());
    }
    return true;
  });
}

bool pingSupervisor(ZxPing& result) {
  return withProcessCall([&](ZxCall& call) { return pingSupervisor(call, result); });
}

const char* sourceName(ZxClient::Source source) {
  // kNone, and any value outside the enum, falls through to "none".
  switch (source) {
    case ZxClient::Source::kExplicit:
      return "explicit";
    case ZxClient::Source::kConfigured:
      return "configured";
    case ZxClient::Source::kCached:
      return "cached";
    case ZxClient::Source::kDiscovered:
      return "discovery";
    case ZxClient::Source::kNone:
      break;
  }
  return "none";
}

}  // namespace zx
