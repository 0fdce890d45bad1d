// Supervisor discovery: the two sources the supervisor route falls back to
// after the configured supervisors, in this order:
//   1. the cached supervisor of the last discovery (net/zx_supervisor_cache.h);
//   2. a broadcast asking which supervisor serves the queue domain: a
//      message tagged ZxRequestTag::kDiscovery whose content is a ZxDomain (the configured
//      domain and region, number -1), sent as a datagram on the route's
//      port. The responder's address is added once to the context's
//      supervisor list, remembered in the cache file, and sent the caller's
//      request.
// Both reach the supervisor through ZxClient::askSupervisor(), which
// follows a redirect as the route does (one redirect).
#pragma once

#include "message/zx_message.h"
#include "net/zx_client.h"

namespace zx {

namespace discovery {

// Step 1 on `port`: kUnreached also when there is no fresh cache.
ZxClient::Reached tryCachedSupervisor(ZxClient& client, int port, ZxMessage& request, ZxMessage& reply);

// Step 2 on `port`: true when the discovered supervisor answered.
bool discover(ZxClient& client, int port, ZxMessage& request, ZxMessage& reply);

}  // namespace discovery

}  // namespace zx
