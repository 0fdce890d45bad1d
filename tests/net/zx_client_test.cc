// Tests of the supervisor exchange over the loopback network: stamping,
// one round and how each reply tag is read, the pauses and their bounds,
// the route (explicit supervisor, the list from a random start with
// wrap-around, redirects), the warning when nothing is configured, the
// datagram round and the one-way sends.
#include "net/zx_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "message/zx_protocol.h"
#include "model/zx_domain.h"
#include "model/zx_host_name.h"
#include "model/zx_job_id_list.h"
#include "model/zx_server_records.h"
#include "net/zx_client_fixture.h"
#include "net/zx_request.h"
#include "net/zx_scripted_supervisor.h"
#include "os/zx_os_adapters.h"
#include "os/zx_os_user.h"
#include "serial/zx_log_capture.h"

using namespace zx;

namespace {

using zx::test::Answer;
using zx::test::FakeClock;
using zx::test::ScriptedSupervisor;

constexpr uint32_t kLoopback2 = 0x7F000002u;
constexpr uint32_t kLoopback3 = 0x7F000003u;

// Adds nothing to the shared client fixture; it only groups the exchange tests.
class ExchangeTest : public zx::test::ClientTest {};

// A request as the operations send one.
struct Request {
  // The client stamps the sender fields into this message but leaves its tag at 100, which the
  // received-side checks below expect unchanged.
  ZxMessage message{100};
};

TEST_F(ExchangeTest, StampsTheSenderIntoEveryRequest) {
  ScriptedSupervisor s;
  // The configuration sets zx_domain and zx_region. The first request must carry farm; after
  // setDomain, the second must carry other while the region stays east.
  writeConf(s.port(), "zx_domain = farm\nzx_region = east\n");
  // Two replies are queued because each exchange is one round, answered by one reply.
  s.add(zx::test::reply(200));
  s.add(zx::test::reply(200));
  ZxClient client;
  client.setTimeout(5000);
  Request r;
  ZxMessage reply;
  ASSERT_TRUE(client.exchange("127.0.0.1", s.port(), r.message, reply));
  // setDomain only changes what later requests are stamped with; the configured region is not
  // touched.
  client.setDomain("other");
  ASSERT_TRUE(client.exchange("127.0.0.1", s.port(), r.message, reply));

  ZxString user;
  // When the user name cannot be read, the expected user is empty, so the check still holds on
  // such machines.
  if (!zx::os::userName(user)) user.clear();
  const std::vector<zx::test::Received> got = s.received();
  ASSERT_EQ(got.size(), 2u);
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    std::unique_ptr<ZxMessage> m = got[i].message();
    EXPECT_EQ(m->tag(), 100);
    EXPECT_EQ(m->version(), 530);
    EXPECT_EQ(str(m->user()), str(user));
    // The DOMAIN field is expected as STUDIO whatever zx_domain says; the configured domain goes
    // into zexaDomain instead.
    EXPECT_EQ(str(m->domain()), "STUDIO");
    EXPECT_EQ(str(m->macAddress().value()), str(ZxMacAddress(zx::os::hardwareAddress()).value()));
    EXPECT_EQ(str(m->zexaDomain()), i == 0 ? "farm" : "other");
    EXPECT_EQ(str(m->zexaRegion()), "east");
  }
  // The reply records the address it came from, and the client remembers the host of its last
  // round.
  EXPECT_EQ(str(reply.senderAddress().dottedText()), "127.0.0.1");
  EXPECT_EQ(str(client.lastHost()), "127.0.0.1");
}

TEST_F(ExchangeTest, EachReplyTagAndFailureIsReadItsWay) {
  // ok is what exchange returns, tag is the reply's tag afterwards, error is the client's error
  // code, log is the captured log text, pauses lists the seconds the fake clock was asked to
  // pause, and rejected is whether the client reports being turned away.
  struct Case {
    const char* name;
    std::function<Answer()> answer;  // null: nobody listens
    bool ok;
    int tag;
    int error;
    std::string log;
    std::vector<int> pauses;
    bool rejected;
  };
  const std::vector<Case> cases = {
      {"result", [] { return zx::test::reply(200); }, true, 200, 0, "", {}, false},
      {"no result", [] { return zx::test::reply(0); }, false, 0, 0, "", {1}, false},
      {"full",
       [] { return zx::test::reply(5, nullptr, 350); },
       false,
       5,
       1051,
       "ERROR: max connections reached for 127.0.0.1 - connection rejected.\n",
       {1},
       true},
      {"redirect",
       [] { return zx::test::reply(7, new ZxHostName("127.0.0.2", 0, -1)); },
       true,
       7,
       0,
       "",
       {},
       false},
      {"closed without answer",
       [] { return zx::test::closeAnswer(); },
       false,
       0,
       16,
       "ERROR: unable to receive from 127.0.0.1 - blank message.\n",
       {},
       false},
      {"refused",
       nullptr,
       false,
       0,
       35,
       "ERROR: unable to establish tcp connection with 127.0.0.1 - unable to connect to host.\n",
       {},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake clock's pause record outlives each case, so it is emptied before every case.
    FakeClock::pauses().clear();
    std::unique_ptr<ScriptedSupervisor> s;
    // The refused case has no answer function, so it keeps a port nobody listens on.
    int port = zx::test::refusingPort();
    if (c.answer) {
      s.reset(new ScriptedSupervisor);
      s->add(c.answer());
      port = s->port();
    }
    writeConf(port);
    ZxClient client;
    client.setTimeout(5000);
    Request r;
    ZxMessage reply;
    ZxLogCapture log;
    // A redirect reply (tag 7) still yields true with the tag-7 reply itself, because a single
    // exchange does not follow it. "No result" (tag 0) and full (tag 5) both fail after one pause,
    // and only full sets rejected and code 1051. A closed connection and a refused connect fail
    // without any pause.
    EXPECT_EQ(client.exchange("127.0.0.1", port, r.message, reply), c.ok);
    EXPECT_EQ(reply.tag(), c.tag);
    EXPECT_EQ(client.error().code(), c.error);
    EXPECT_EQ(log.text(), c.log);
    EXPECT_EQ(FakeClock::pauses(), c.pauses);
    EXPECT_EQ(client.rejected(), c.rejected);
  }
}

// An empty host fails before any connection is tried: nothing is logged, no error code is set and
// lastHost stays empty.
TEST_F(ExchangeTest, AnEmptyHostIsRefusedSilently) {
  writeConf(zx::test::refusingPort());
  ZxClient client;
  Request r;
  ZxMessage reply;
  ZxLogCapture log;
  EXPECT_FALSE(client.exchange("", 1, r.message, reply));
  EXPECT_EQ(log.text(), "");
  EXPECT_EQ(client.error().code(), 0);
  EXPECT_EQ(str(client.lastHost()), "");
}

// The table fits seconds = 1 + random × span / 32768, rounded down and held within 1..span. For a
// span of 10, 3276 gives 1 + 0 = 1, 3277 gives 1 + 1 = 2 and 16384 gives 1 + 5 = 6. The
// out-of-range 99999 and -5 come out as 10 and 1.
TEST(Pauses, RefusalsPauseOneToTheirSpanInWholeSeconds) {
  struct Case {
    int random;
    int span;
    int seconds;
  };
  const Case cases[] = {{0, 10, 1},      {3276, 10, 1},   {3277, 10, 2}, {16384, 10, 6},
                        {32767, 10, 10}, {0, 20, 1},      {1638, 20, 1}, {1639, 20, 2},
                        {32767, 20, 20}, {99999, 10, 10}, {-5, 20, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.random) + " of " + std::to_string(c.span));
    // A plain TEST has no fixture, so each case installs the fake clock itself and queues the one
    // random number pauseAfterRefusal draws.
    zx::test::FakeClock::install();
    zx::test::FakeClock::randoms() = {c.random};
    EXPECT_EQ(rounds::pauseAfterRefusal(c.span), c.seconds);
    zx::test::FakeClock::uninstall();
  }
}

TEST_F(ExchangeTest, TheRoundsPauseWithinTheirBounds) {
  // A refused round pauses 1 to 10 s; a datagram round answered "no result"
  // 1 to 20 s. The lowest and highest numbers give the bounds.
  ScriptedSupervisor s(zx::test::kLoopbackAddress, 0, true);
  writeConf(s.port());
  for (int i = 0; i < 2; ++i) {
    // Each pass queues three answers, taken in call order: "no result" and full for the two frame
    // exchanges, then "no result" for the datagram round.
    s.add(zx::test::reply(0));
    s.add(zx::test::reply(5, nullptr, 350));
    s.addDatagram(zx::test::reply(0));
  }
  s.addDatagram(zx::test::reply(5, nullptr, 350));
  // One random is drawn per pause, in call order. The three draws of 0 give the lower bound of 1
  // for each kind of round. The 32767 draws give 10 for both frame rounds, 20 for the datagram "no
  // result" round and 10 for the final refused datagram round, matching the expected list.
  FakeClock::randoms() = {0, 0, 0, 32767, 32767, 32767, 32767};
  ZxClient client;
  client.setTimeout(5000);
  Request r;
  ZxMessage reply;
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(client.exchange("127.0.0.1", s.port(), r.message, reply));
    EXPECT_FALSE(client.exchange("127.0.0.1", s.port(), r.message, reply));
    EXPECT_FALSE(client.broadcastExchange(s.port(), r.message, reply));
  }
  // The log is captured only for the last call. Its datagram refusal line names no host, unlike
  // the frame refusal line in the table above.
  ZxLogCapture log;
  EXPECT_FALSE(client.broadcastExchange(s.port(), r.message, reply));
  EXPECT_TRUE(client.rejected());
  EXPECT_EQ(client.error().code(), 1051);
  EXPECT_EQ(log.text(), "ERROR: max connections reached.\n");
  EXPECT_EQ(FakeClock::pauses(), (std::vector<int>{1, 1, 1, 10, 10, 20, 10}));
}

// ---- the route ---------------------------------------------------------------------

class RouteTest : public zx::test::ClientTest {};

TEST_F(RouteTest, TheListIsTriedOnceEachFromARandomStartWrappingAround) {
  ScriptedSupervisor a;
  ScriptedSupervisor b(kLoopback2, a.port());
  ScriptedSupervisor c(kLoopback3, a.port());
  writeConf(a.port());
  env_.set("ZX_SUPERVISOR", "127.0.0.1 127.0.0.2,127.0.0.3");
  struct Case {
    int random;
    std::vector<std::string> order;
  };
  // The start index fits random × 3 / 32768, rounded down: 0 gives 0, 10923 gives 1 (10923 × 3 =
  // 32769) and 32767 gives 2. From there the route wraps around, so each host is asked exactly
  // once.
  const Case cases[] = {{0, {"127.0.0.1", "127.0.0.2", "127.0.0.3"}},
                        {10923, {"127.0.0.2", "127.0.0.3", "127.0.0.1"}},
                        {32767, {"127.0.0.3", "127.0.0.1", "127.0.0.2"}}};
  int round = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.random);
    ++round;
    FakeClock::randoms() = {k.random};
    ZxClient client;
    client.setTimeout(5000);
    Request r;
    ZxMessage reply;
    ZxLogCapture log;
    // Nobody answers (the script is empty: each supervisor closes at once).
    EXPECT_FALSE(client.callSupervisor(r.message, reply));
    std::string expected;
    for (const std::string& host : k.order)
      expected += "ERROR: unable to receive from " + host + " - blank message.\n";
    EXPECT_EQ(log.text(), expected);
    // The supervisors serve every case, so each count grows by one per round: every host was asked
    // once per callSupervisor.
    EXPECT_EQ(a.count(), round);
    EXPECT_EQ(b.count(), round);
    EXPECT_EQ(c.count(), round);
  }
}

TEST_F(RouteTest, AFullSupervisorSendsTheClientToTheNextOne) {
  ScriptedSupervisor a;
  ScriptedSupervisor b(kLoopback2, a.port());
  writeConf(a.port());
  env_.set("ZX_SUPERVISOR", "127.0.0.1 127.0.0.2");
  a.add(zx::test::reply(5, nullptr, 350));
  b.add(zx::test::reply(200));
  ZxClient client;
  client.setTimeout(5000);
  Request r;
  ZxMessage reply;
  // A refusal by the first supervisor moves the same call on to the next list entry, whose answer
  // is returned.
  EXPECT_TRUE(client.callSupervisor(r.message, reply));
  EXPECT_EQ(reply.tag(), 200);
  EXPECT_FALSE(client.rejected());
  EXPECT_EQ(client.error().code(), 1051);  // the failure of the first round stays recorded
  EXPECT_EQ(FakeClock::pauses(), std::vector<int>{1});
  EXPECT_EQ(a.count(), 1);
  EXPECT_EQ(b.count(), 1);
}

TEST_F(RouteTest, NothingOfAnEarlierAnswerSurvivesIntoTheNext) {
  // The first supervisor turns the client away with a content; the second
  // answers without one. The reply must be the second answer alone.
  ScriptedSupervisor a;
  ScriptedSupervisor b(kLoopback2, a.port());
  writeConf(a.port());
  env_.set("ZX_SUPERVISOR", "127.0.0.1 127.0.0.2");
  // A job id list is attached to the refusing answer, so any content kept from it would show in
  // the final reply.
  ZxJobIdList* stale = new ZxJobIdList;
  stale->append(new ZxJobId(99));
  a.add(zx::test::reply(5, stale, 350));
  b.add(zx::test::reply(201));
  ZxClient client;
  client.setTimeout(5000);
  Request r;
  ZxMessage reply;
  ASSERT_TRUE(client.callSupervisor(r.message, reply));
  EXPECT_EQ(reply.tag(), 201);
  // Content and content type are empty because the second answer had none, so nothing of the first
  // answer's job list was kept.
  EXPECT_EQ(reply.content(), nullptr);
  EXPECT_EQ(reply.contentType(), 0);
  // The version is also that of the answer received last.
  EXPECT_EQ(reply.version(), 530);
}

TEST_F(RouteTest, AListEntryWithItsOwnPortUsesIt) {
  ScriptedSupervisor a;
  // The configured port refuses connections, so success shows that the list entry's own port was
  // used.
  writeConf(zx::test::refusingPort());
  ZxClient client;
  client.setTimeout(5000);
  // The entry goes straight into the client's supervisor list instead of being read from
  // ZX_SUPERVISOR.
  client.supervisors().append(new ZxHostName("127.0.0.1", a.port(), -1));
  a.add(zx::test::reply(200));
  Request r;
  ZxMessage reply;
  EXPECT_TRUE(client.callSupervisor(r.message, reply));
  EXPECT_EQ(a.count(), 1);
}

TEST_F(RouteTest, EachEntryPointUsesItsOwnPort) {
  ScriptedSupervisor primary;
  ScriptedSupervisor sub;
  ScriptedSupervisor worker;
  // Three ports are set: the configured one for the main entry points, supervisor_sub_port for the
  // sub calls and worker_port for callWorker.
  writeConf(primary.port(), "supervisor_sub_port = " + std::to_string(sub.port()) +
                                "\nworker_port = " + std::to_string(worker.port()) + "\n");
  env_.set("ZX_SUPERVISOR", "127.0.0.1");
  using Call = std::function<bool(ZxClient&, ZxMessage&, ZxMessage&)>;
  struct Case {
    const char* name;
    Call call;
    ScriptedSupervisor* reached;
  };
  const ZxString host("127.0.0.1");
  const Case cases[] = {
      {"callSupervisor", [](ZxClient& c, ZxMessage& q, ZxMessage& a) { return c.callSupervisor(q, a); },
       &primary},
      {"callSupervisorSub", [](ZxClient& c, ZxMessage& q, ZxMessage& a) { return c.callSupervisorSub(q, a); },
       &sub},
      {"callSupervisorAt",
       [&](ZxClient& c, ZxMessage& q, ZxMessage& a) { return c.callSupervisorAt(host, q, a); }, &primary},
      {"callSupervisorSubAt",
       [&](ZxClient& c, ZxMessage& q, ZxMessage& a) { return c.callSupervisorSubAt(host, q, a); }, &sub},
      {"callWorker", [&](ZxClient& c, ZxMessage& q, ZxMessage& a) { return c.callWorker(host, q, a); },
       &worker},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    k.reached->add(zx::test::reply(200));
    // The three supervisors serve every case, so counts are taken before each call and only the
    // differences are compared.
    const int before[] = {primary.count(), sub.count(), worker.count()};
    ZxClient client;
    client.setTimeout(5000);
    Request r;
    ZxMessage reply;
    EXPECT_TRUE(k.call(client, r.message, reply));
    EXPECT_EQ(reply.tag(), 200);
    EXPECT_EQ(primary.count() - before[0], k.reached == &primary ? 1 : 0);
    EXPECT_EQ(sub.count() - before[1], k.reached == &sub ? 1 : 0);
    EXPECT_EQ(worker.count() - before[2], k.reached == &worker ? 1 : 0);
  }
}

TEST_F(RouteTest, OneRedirectIsFollowedWhenItsContentNamesAHost) {
  struct Case {
    const char* name;
    std::function<Answer()> first;   // the answer of 127.0.0.1
    std::function<Answer()> second;  // the answer of 127.0.0.2, the host redirected to
    bool ok;
    int secondCount;
  };
  // A redirect is followed once when the reply's content is a host name record, or a record whose
  // first field is a host string. With no content, content declared as another class, a first
  // field that is not a host, or a second redirect, the call fails.
  const std::vector<Case> cases = {
      {"host name record", [] { return zx::test::reply(7, new ZxHostName("127.0.0.2", 0, -1)); },
       [] { return zx::test::reply(200); }, true, 1},
      {"any record whose first field is the host",
       [] {
         ZxServerRecord* host = ZxServerRecord::create(9);
         host->addString(1, "127.0.0.2");
         host->addInt(2, 4);
         return zx::test::reply(7, host);
       },
       [] { return zx::test::reply(200); }, true, 1},
      {"no content", [] { return zx::test::reply(7); }, [] { return zx::test::reply(200); }, false, 0},
      {"content of another declared class",
       [] { return zx::test::reply(7, new ZxHostName("127.0.0.2", 0, -1), 530, 64); },
       [] { return zx::test::reply(200); }, false, 0},
      {"first field not a host", [] { return zx::test::reply(7, new ZxTime(5)); },
       [] { return zx::test::reply(200); }, false, 0},
      {"the redirected host redirects back",
       [] { return zx::test::reply(7, new ZxHostName("127.0.0.2", 0, -1)); },
       [] { return zx::test::reply(7, new ZxHostName("127.0.0.1", 0, -1)); }, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedSupervisor a;
    ScriptedSupervisor b(kLoopback2, a.port());
    ScriptedSupervisor third(kLoopback3, a.port());
    writeConf(a.port());
    // 127.0.0.3 comes after 127.0.0.1 in the list: a redirect ends the
    // route, so it is never asked.
    env_.set("ZX_SUPERVISOR", "127.0.0.1 127.0.0.3");
    a.add(c.first());
    b.add(c.second());
    third.add(zx::test::reply(200));
    ZxClient client;
    client.setTimeout(5000);
    Request r;
    ZxMessage reply;
    EXPECT_EQ(client.callSupervisor(r.message, reply), c.ok);
    EXPECT_EQ(a.count(), 1);
    EXPECT_EQ(b.count(), c.secondCount);
    EXPECT_EQ(third.count(), 0);
    // The route tells who answered and who redirected to it.
    EXPECT_EQ(client.source(), c.ok ? ZxClient::Source::kConfigured : ZxClient::Source::kNone);
    if (c.ok) {
      EXPECT_EQ(str(client.lastHost()), "127.0.0.2");
      // The redirect records carry port 0, yet the last port is a's, the port of the redirecting
      // round.
      EXPECT_EQ(client.lastPort(), a.port());
      EXPECT_EQ(str(client.redirectedFrom()), "127.0.0.1");
    }
  }
}

TEST_F(RouteTest, AnExplicitSupervisorShortCutsEverythingElse) {
  ScriptedSupervisor a(zx::test::kLoopbackAddress, 0, true);
  writeConf(a.port(), "zx_domain = farm\n");
  env_.set("ZX_SUPERVISOR", "127.0.0.1");
  a.add(zx::test::reply(200));
  // A datagram answer is queued too, so a datagram count of zero shows that no broadcast was tried
  // after the explicit supervisor failed.
  a.addDatagram(zx::test::reply(402));
  ZxClient client;
  client.setTimeout(5000);
  client.setSupervisor("127.0.0.4");  // nobody listens there
  Request r;
  ZxMessage reply;
  EXPECT_FALSE(client.callSupervisor(r.message, reply));
  // Code 35 is the failed connect to 127.0.0.4. With an explicit supervisor, neither ZX_SUPERVISOR
  // nor the configured port is tried.
  EXPECT_EQ(client.error().code(), 35);
  EXPECT_EQ(a.count(), 0);
  EXPECT_EQ(a.count(true), 0);

  // callSupervisorAt falls back to the route when its host fails.
  ZxClient fallback;
  fallback.setTimeout(5000);
  EXPECT_TRUE(fallback.callSupervisorAt("127.0.0.4", r.message, reply));
  EXPECT_EQ(a.count(), 1);
  EXPECT_EQ(fallback.source(), ZxClient::Source::kConfigured);
  // Falling back is not a redirect, so redirectedFrom stays empty.
  EXPECT_TRUE(fallback.redirectedFrom().isEmpty());
}

TEST_F(RouteTest, WithNothingConfiguredNothingIsSent) {
  ScriptedSupervisor a(zx::test::kLoopbackAddress, 0, true);
  writeConf(a.port());
  ZxClient client;
  Request r;
  ZxMessage reply;
  // The warning goes to standard error rather than to the client's log, so gtest's stderr capture
  // is used. Neither a frame nor a datagram reaches the supervisor.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(client.callSupervisor(r.message, reply));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "WARNING: zx_supervisor/zx_domain undefined in zx.conf or ZX_SUPERVISOR/ZX_DOMAIN undefined in  "
            "environment.\n");
  EXPECT_EQ(str(client.lastHost()), "");
  EXPECT_EQ(a.count(), 0);
  EXPECT_EQ(a.count(true), 0);
}

TEST_F(RouteTest, ARefusingSupervisorWithoutCacheOrDomainLogsOneLine) {
  const int port = zx::test::refusingPort();
  writeConf(port);
  env_.set("ZX_SUPERVISOR", "127.0.0.1");
  ZxClient client;
  client.setTimeout(5000);
  Request r;
  ZxMessage reply;
  ZxLogCapture log;
  // The refusal produces exactly one log line and sets code 35.
  EXPECT_FALSE(client.callSupervisor(r.message, reply));
  EXPECT_EQ(log.text(),
            "ERROR: unable to establish tcp connection with 127.0.0.1 - unable to connect to host.\n");
  EXPECT_EQ(client.error().code(), 35);
}

// ---- datagrams and one-way sends -----------------------------------------------------

TEST_F(ExchangeTest, ADatagramRoundAsksSixTimesThenGivesUp) {
  // A bare UDP listener that never answers; afterwards it is drained to count the datagrams the
  // round sent.
  zx::test::LoopbackUdp silent;
  writeConf(zx::test::refusingPort());
  ZxClient client;
  // A short broadcast wait keeps the six unanswered tries quick.
  client.setBroadcastTimeout(20);
  Request r;
  ZxMessage reply;
  ZxLogCapture log;
  EXPECT_FALSE(client.broadcastExchange(silent.port(), r.message, reply));
  EXPECT_EQ(log.text(), "ERROR: udp receive socket timed out.\n");
  EXPECT_EQ(client.error().code(), 28);
  int asked = 0;
  while (!silent.receive(nullptr, 100).empty()) ++asked;
  EXPECT_EQ(asked, 6);
}

TEST_F(ExchangeTest, ADatagramAnswerNamesItsSender) {
  ScriptedSupervisor s(zx::test::kLoopbackAddress, 0, true);
  writeConf(s.port(), "zx_domain = farm\n");
  s.addDatagram(zx::test::reply(402, new ZxDomain("farm", "")));
  ZxClient client;
  ZxMessage reply;
  ZxDomain question("farm", "east");
  // ZxRequest builds the discovery message around the question. The supervisor sees tag 401 and
  // answers 402.
  ZxRequest request(ZxRequestTag::kDiscovery, &question);
  EXPECT_TRUE(client.broadcastExchange(s.port(), request.message(), reply));
  EXPECT_EQ(reply.tag(), 402);
  EXPECT_EQ(str(reply.senderAddress().dottedText()), "127.0.0.1");
  ASSERT_EQ(s.count(true), 1);
  // The single received message is the discovery request, carrying the domain farm from its
  // question.
  std::unique_ptr<ZxMessage> asked = s.received()[0].message();
  EXPECT_EQ(asked->tag(), 401);
  EXPECT_EQ(str(asked->zexaDomain()), "farm");
}

TEST_F(ExchangeTest, OneWaySendsGoOutOnceAndReportTheirFailures) {
  ScriptedSupervisor a(zx::test::kLoopbackAddress, 0, true);
  ScriptedSupervisor b(kLoopback2, a.port());
  writeConf(a.port());
  env_.set("ZX_SUPERVISOR", "127.0.0.1 127.0.0.2");
  ZxClient client;
  client.setTimeout(5000);
  client.setBroadcastTimeout(300);
  Request r;
  // Each one-way send returns true once its data is out; no answer is awaited.
  EXPECT_TRUE(client.sendFrameTo("127.0.0.1", a.port(), r.message));
  EXPECT_TRUE(client.sendDatagramTo("127.0.0.1", a.port(), r.message));
  EXPECT_TRUE(client.sendBroadcast(a.port(), r.message));
  EXPECT_TRUE(client.sendToEverySupervisor(r.message));
  // The servers take one request after another: wait until they are
  // through, so that the answer below goes to the collecting broadcast.
  auto reached = [&](int frames, int others, int datagrams) {
    // Polls up to 500 times at 10 ms, about five seconds, before giving up.
    for (int i = 0; i < 500; ++i) {
      if (a.count() >= frames && b.count() >= others && a.count(true) >= datagrams) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  // Two frames at a, one frame at b and two datagrams at a must have arrived before the collecting
  // broadcast begins.
  EXPECT_TRUE(reached(2, 1, 2));
  a.addDatagram(zx::test::reply(402));
  ZxBaseList<ZxMessage> answers;
  // broadcastCollect gathers each datagram answer into the list; here only a answers.
  EXPECT_TRUE(client.broadcastCollect(a.port(), r.message, answers));
  ASSERT_EQ(answers.count(), 1);
  EXPECT_EQ(answers.get(0)->tag(), 402);
  EXPECT_EQ(str(answers.get(0)->senderAddress().dottedText()), "127.0.0.1");
  EXPECT_EQ(a.count(), 2);      // sendFrameTo, sendToEverySupervisor
  EXPECT_EQ(b.count(), 1);      // sendToEverySupervisor
  EXPECT_EQ(a.count(true), 3);  // sendDatagramTo, sendBroadcast, broadcastCollect
  // Every message a received, frame or datagram, carries the tag 100 it was sent with.
  for (const zx::test::Received& got : a.received()) EXPECT_EQ(got.message()->tag(), 100);

  // A refused connection on a one-way frame sets the same code 35 as a failed exchange.
  EXPECT_FALSE(client.sendFrameTo("127.0.0.1", zx::test::refusingPort(), r.message));
  EXPECT_EQ(client.error().code(), 35);
  // An empty host makes sendDatagramTo fail with code 32.
  EXPECT_FALSE(client.sendDatagramTo("", a.port(), r.message));
  EXPECT_EQ(client.error().code(), 32);
}

}  // namespace
