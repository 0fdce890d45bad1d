// Supervisor discovery: the cached supervisor, then the broadcast.
#include "net/zx_discovery.h"

#include <new>

#include "message/zx_protocol.h"
#include "model/zx_domain.h"
#include "net/zx_client.h"
#include "net/zx_request.h"
#include "net/zx_supervisor_cache.h"
#include "util/zx_out_of_memory.h"

namespace zx {

namespace discovery {

// Answers kUnreached without contacting anyone when no cached supervisor is readable for the
// client's user name; otherwise asks the cached host, passing `port` for both port arguments.
ZxClient::Reached tryCachedSupervisor(ZxClient& client, int port, ZxMessage& request, ZxMessage& reply) {
  ZxString cached;
  if (!usercache::readCachedSupervisor(client.userName(), cached)) return ZxClient::Reached::kUnreached;
  return client.askSupervisor(cached, port, port, request, reply);
}

// False when no broadcast answer arrives; otherwise the answering supervisor is recorded and then
// asked the caller's request.
bool discover(ZxClient& client, int port, ZxMessage& request, ZxMessage& reply) {
  const ZxConfig& config = client.config();
  ZxDomain domain(config.domain(), config.region());
  ZxRequest question(ZxRequestTag::kDiscovery, &domain);
  ZxMessage answer;
  if (!client.broadcastExchange(port, question.message(), answer)) return false;

  // The responder is taken from the datagram's sender address, not from the answer's content.
  const ZxString responder = answer.senderAddress().dottedText();
  ZxHostNameList& list = client.supervisors();
  bool known = false;
  // Stops at the first entry whose host text equals the responder; null entries are skipped.
  for (int i = 0; i < list.count() && !known; ++i)
    if (const ZxHostName* entry = list.get(i)) known = entry->host() == responder;
  if (!known) list.append(zxNew<ZxHostName>(responder, 0, -1));
  // A cache that cannot be written only means the next operation asks again.
  usercache::writeCachedSupervisor(client.userName(), responder);

  // Any Reached value other than kAnswered, including a redirect that fails, counts as failure.
  return client.askSupervisor(responder, port, port, request, reply) == ZxClient::Reached::kAnswered;
}

}  // namespace discovery

}  // namespace zx
