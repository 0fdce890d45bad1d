// Tests of supervisor discovery: the cache file's freshness rules (with a
// set clock), its content and how it is written, discovery end to end over
// datagrams to 127.0.0.1, and the supervisor clock offset with its file.
#include "net/zx_discovery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "model/zx_domain.h"
#include "model/zx_time.h"
#include "net/zx_client.h"
#include "net/zx_client_fixture.h"
#include "net/zx_clock_offset.h"
#include "net/zx_scripted_supervisor.h"
#include "net/zx_supervisor_cache.h"
#include "os/zx_os_user.h"
#include "serial/zx_log_capture.h"

using namespace zx;

namespace {

using zx::test::FakeClock;
using zx::test::ScriptedSupervisor;

constexpr long long kEpoch = 946702800;
constexpr long long kWhen = 1500000000;  // a modification time the tests set

// Returns the current user's name, or an empty name when the lookup fails; the cache and offset
// file names are built from it.
ZxString user() {
  ZxString name;
  // Base added to the fake clock's times in the clock offset tests, so the time values compared
  // below count from it.
  if (!zx::os::userName(name)) name.clear();
  return name;
}

// Returns the whole file as bytes; a missing file gives an empty string because the stream fails
// at once.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Names the per-user cache and offset files in the fixture's runtime directory, matching the
// "runtime/..." paths that tmp_.write is given below.
class DiscoveryTest : public zx::test::ClientTest {
 protected:
  std::string cacheFile() const { return runtimeFile("supervisor_" + str(user()) + ".tmp"); }
  std::string offsetFile() const { return runtimeFile("time_" + str(user()) + ".tmp"); }
};

// ---- the cache file ----------------------------------------------------------------

TEST_F(DiscoveryTest, TheCacheIsUsedOnlyWhileFresh) {
  // Each row fixes whether the cache file exists, zx.conf's modification time and the clock; fresh
  // is the result expected from readCachedSupervisor.
  struct Case {
    const char* name;
    bool cacheExists;
    long long configModified;  // -1: no zx.conf
    long long now;
    bool fresh;
  };
  // The cache is always dated kWhen. It stays fresh while younger than 600 s (599 is fresh, 600 is
  // not) and while zx.conf is strictly older than it; an equal time counts as stale.
  const Case cases[] = {
      {"no zx.conf, just written", true, -1, kWhen, true},
      {"599 seconds old", true, -1, kWhen + 599, true},
      {"600 seconds old", true, -1, kWhen + 600, false},
      {"zx.conf older", true, kWhen - 1, kWhen + 10, true},
      {"zx.conf as old as the cache", true, kWhen, kWhen + 10, false},
      {"zx.conf newer", true, kWhen + 5, kWhen + 10, false},
      {"no cache file", false, -1, kWhen, false},
  };
  // Both files are removed before each row so that no row inherits another's files.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink(cacheFile().c_str());
    ::unlink(confPath().c_str());
    if (c.cacheExists) {
      tmp_.write("runtime/supervisor_" + str(user()) + ".tmp", "10.1.2.3");
      setModified(cacheFile(), kWhen);
    }
    if (c.configModified >= 0) {
      // The port written here does not matter; only zx.conf's modification time affects this row.
      writeConf(1);
      setModified(confPath(), c.configModified);
    }
    FakeClock::setNow(c.now);
    ZxString address;
    EXPECT_EQ(usercache::readCachedSupervisor(user(), address), c.fresh);
    // The address is checked only on a hit, since a miss promises nothing about it.
    if (c.fresh) {
      EXPECT_EQ(str(address), "10.1.2.3");
    }
  }
}

TEST_F(DiscoveryTest, TheCacheAgeIsCountedOnTheSupervisorsClock) {
  tmp_.write("runtime/time_" + str(user()) + ".tmp", "-100\n");
  tmp_.write("runtime/supervisor_" + str(user()) + ".tmp", "10.1.2.3");
  setModified(cacheFile(), kWhen);
  // 650 s by the local clock, 550 s by the supervisor's.
  FakeClock::setNow(kWhen + 650);
  ZxString address;
  EXPECT_TRUE(usercache::readCachedSupervisor(user(), address));
}

TEST_F(DiscoveryTest, OnlyADottedAddressIsReadFromTheCache) {
  // Each text breaks the address rule: four dot-separated decimal parts, each at most 255, with no
  // name, whitespace or newline.
  const char* const texts[] = {"localhost", "10.1.2.3\n", " 10.1.2.3", "10.1.2",
                               "256.1.2.3", "",           "10.1.2.3.4"};
  FakeClock::setNow(kWhen);
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    tmp_.write("runtime/supervisor_" + str(user()) + ".tmp", text);
    setModified(cacheFile(), kWhen);
    ZxString address;
    EXPECT_FALSE(usercache::readCachedSupervisor(user(), address));
    // The writer refuses the same texts, so the cache never holds what the reader would reject.
    EXPECT_FALSE(usercache::writeCachedSupervisor(user(), text));
  }
}

TEST_F(DiscoveryTest, TheCacheIsWrittenWholeAndPrivateWithoutFollowingLinks) {
  const std::string elsewhere = tmp_.write("elsewhere", "keep me");
  // A link sits at the cache path: the write must replace it with a new regular file rather than
  // write through it, so the link's target keeps its text.
  ASSERT_EQ(::symlink(elsewhere.c_str(), cacheFile().c_str()), 0);
  ASSERT_TRUE(usercache::writeCachedSupervisor(user(), "10.1.2.3"));
  EXPECT_EQ(readText(elsewhere), "keep me");
  struct stat info;
  ASSERT_EQ(::lstat(cacheFile().c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  // Only the owner may read or write the cache.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(readText(cacheFile()), "10.1.2.3");

  // A user name that is not a file name has no cache.
  ZxString path;
  // Names that would reach outside the runtime directory give no cache path.
  EXPECT_FALSE(usercache::cachePath("../x", path));
  EXPECT_FALSE(usercache::cachePath("..", path));
  // The explicit length keeps the embedded NUL, which makes the name unusable as a file name.
  EXPECT_FALSE(usercache::writeCachedSupervisor(ZxString("a\0b", 3), "10.1.2.3"));
}

// ---- discovery end to end ----------------------------------------------------------

TEST_F(DiscoveryTest, ABroadcastFindsTheSupervisorAndTheCacheSparesTheNext) {
  // s.count() counts calls over a connection and s.count(true) counts datagrams, as the checks
  // below bear out.
  ScriptedSupervisor s(zx::test::kLoopbackAddress, 0, true);
  writeConf(s.port(), "zx_domain = farm\nzx_region = east\n");
  // Dating zx.conf 100 s back makes the cache written by this test the newer file.
  setModified(confPath(), ::time(nullptr) - 100);
  // Three broadcasts each get one 402 datagram answer, and the four calls each get a 200 reply.
  s.addDatagram(zx::test::reply(402));
  for (int i = 0; i < 4; ++i) s.add(zx::test::reply(200));
  s.addDatagram(zx::test::reply(402));
  s.addDatagram(zx::test::reply(402));

  {
    ZxClient client;
    client.setTimeout(5000);
    ZxMessage request(100), reply;
    ASSERT_TRUE(client.callSupervisor(request, reply));
    EXPECT_EQ(reply.tag(), 200);
    EXPECT_EQ(client.source(), ZxClient::Source::kDiscovered);
    ASSERT_EQ(client.supervisors().count(), 1);
    EXPECT_EQ(str(client.supervisors().get(0)->host()), "127.0.0.1");
    EXPECT_EQ(client.supervisors().get(0)->port(), 0);
  }
  // After discovery, the responder's address is written to the cache.
  EXPECT_EQ(readText(cacheFile()), "127.0.0.1");
  ASSERT_EQ(s.count(true), 1);
  std::unique_ptr<ZxMessage> question = s.received()[0].message();
  // The broadcast (tag 401) carries zx.conf's domain and region both in its header and as ZxDomain
  // content whose id is -1.
  EXPECT_EQ(question->tag(), 401);
  EXPECT_EQ(str(question->zexaDomain()), "farm");
  EXPECT_EQ(str(question->zexaRegion()), "east");
  const ZxDomain* domain = dynamic_cast<const ZxDomain*>(question->content());
  ASSERT_NE(domain, nullptr);
  EXPECT_EQ(str(domain->name()), "farm");
  EXPECT_EQ(str(domain->region()), "east");
  EXPECT_EQ(domain->id(), -1);

  // A new client each time, so the source shows whether the cache or discovery was used rather
  // than state kept by a client; a failed call yields kNone.
  auto operation = [&] {
    ZxClient client;
    client.setTimeout(5000);
    ZxMessage request(100), reply;
    return client.callSupervisor(request, reply) ? client.source() : ZxClient::Source::kNone;
  };
  // Within ten minutes: the cache, no broadcast.
  EXPECT_EQ(operation(), ZxClient::Source::kCached);
  EXPECT_EQ(s.count(true), 1);
  EXPECT_EQ(s.count(), 2);

  // zx.conf edited after the cache was written: broadcast again.
  setModified(cacheFile(), ::time(nullptr) - 50);
  setModified(confPath(), ::time(nullptr) - 10);
  EXPECT_EQ(operation(), ZxClient::Source::kDiscovered);
  EXPECT_EQ(s.count(true), 2);

  // The cache older than ten minutes: broadcast again.
  setModified(confPath(), ::time(nullptr) - 5000);
  FakeClock::setNow(::time(nullptr) + 600);
  EXPECT_EQ(operation(), ZxClient::Source::kDiscovered);
  EXPECT_EQ(s.count(true), 3);
  EXPECT_EQ(s.count(), 4);
}

TEST_F(DiscoveryTest, AResponderAlreadyInTheListIsNotAddedTwice) {
  ScriptedSupervisor s(zx::test::kLoopbackAddress, 0, true);
  writeConf(s.port(), "zx_domain = farm\n");
  env_.set("ZX_SUPERVISOR", "127.0.0.1");
  s.add(zx::test::closeAnswer());  // the list's round fails
  s.addDatagram(zx::test::reply(402));
  s.add(zx::test::reply(200));
  ZxClient client;
  client.setTimeout(5000);
  ZxMessage request(100), reply;
  EXPECT_TRUE(client.callSupervisor(request, reply));
  EXPECT_EQ(client.supervisors().count(), 1);
  EXPECT_EQ(s.count(true), 1);
  EXPECT_EQ(s.count(), 2);
}

TEST_F(DiscoveryTest, ACachedSupervisorThatFailsLeadsToDiscovery) {
  ScriptedSupervisor s(zx::test::kLoopbackAddress, 0, true);
  writeConf(s.port(), "zx_domain = farm\n");
  setModified(confPath(), ::time(nullptr) - 100);
  ASSERT_TRUE(usercache::writeCachedSupervisor(user(), "127.0.0.4"));  // nobody there
  s.addDatagram(zx::test::reply(402));
  s.add(zx::test::reply(200));
  ZxClient client;
  client.setTimeout(5000);
  ZxMessage request(100), reply;
  ZxLogCapture log;
  EXPECT_TRUE(client.callSupervisor(request, reply));
  EXPECT_NE(log.text().find("connection with 127.0.0.4"), std::string::npos);
  EXPECT_EQ(readText(cacheFile()), "127.0.0.1");
}

// ---- the clock offset --------------------------------------------------------------

TEST(ClockOffset, TheFileHoldsOneDecimalNumber) {
  struct Case {
    const char* text;
    int offset;
  };
  // An optional sign, leading blanks and a trailing newline are accepted; an empty string, any
  // other character or a value outside int gives 0. The minimum is written as -2147483647 - 1 so
  // that the literal stays an int.
  const Case cases[] = {{"502", 502},
                        {"-17", -17},
                        {"+4", 4},
                        {"  12\n", 12},
                        {"0", 0},
                        {"", 0},
                        {"12abc", 0},
                        {"1 2", 0},
                        {"-", 0},
                        {"0x10", 0},
                        {"2147483647", 2147483647},
                        {"-2147483648", -2147483647 - 1},
                        {"2147483648", 0},
                        {"99999999999999999999", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(clockoffset::parseClockOffset(c.text), c.offset);
  }
}

TEST_F(DiscoveryTest, TheTimeQueryMeasuresAndStoresTheOffset) {
  ScriptedSupervisor s;
  writeConf(s.port());
  // The time query is answered with tag 108 carrying the supervisor's time.
  s.add(zx::test::reply(108, new ZxTime(1500)));
  // Sent at 1000, answered at 1004, the supervisor saying 1500.
  FakeClock::nows() = {kEpoch + 1000, kEpoch + 1004};
  EXPECT_TRUE(clockoffset::querySupervisorTime("127.0.0.1"));
  // The offset is kept in memory and also written to the file as a plain decimal number.
  EXPECT_EQ(clockoffset::clockOffset(), 502);
  EXPECT_EQ(readText(offsetFile()), "502");
  ASSERT_EQ(s.count(), 1);
  // The query itself is tag 107 with no content.
  EXPECT_EQ(s.received()[0].message()->tag(), 107);
  EXPECT_EQ(s.received()[0].message()->content(), nullptr);

  ZxTime t;
  FakeClock::setNow(kEpoch + 2000);
  clockoffset::setSupervisorNow(t);
  // The local time counted from kEpoch plus the offset: 2000 + 502 = 2502.
  EXPECT_EQ(t.value(), 2502);
}

TEST_F(DiscoveryTest, AFailedOrEmptyTimeQueryLeavesZero) {
  // The file already holds 77; neither failure below may overwrite it.
  tmp_.write("runtime/time_" + str(user()) + ".tmp", "77");
  {
    writeConf(zx::test::refusingPort());
    env_.set("ZX_SUPERVISOR", "127.0.0.1");
    ZxLogCapture log;
    EXPECT_FALSE(clockoffset::querySupervisorTime());
    // The offset is zero after a failed query, even though the file says 77.
    EXPECT_EQ(clockoffset::clockOffset(), 0);
    EXPECT_NE(log.text().find("ERROR: couldn't obtain time from supervisor.\n"), std::string::npos);
  }
  {
    ScriptedSupervisor s;
    writeConf(s.port());
    // A 108 reply with no time content counts as a failed query.
    s.add(zx::test::reply(108));
    EXPECT_FALSE(clockoffset::querySupervisorTime("127.0.0.1"));
    EXPECT_EQ(clockoffset::clockOffset(), 0);
  }
  EXPECT_EQ(readText(offsetFile()), "77");
}

TEST_F(DiscoveryTest, TheOffsetIsReadOnceAndCanBeSwitchedOff) {
  tmp_.write("runtime/time_" + str(user()) + ".tmp", "42");
  EXPECT_EQ(clockoffset::clockOffset(), 42);
  tmp_.write("runtime/time_" + str(user()) + ".tmp", "43");
  // The file is read only once, so the rewrite to 43 is not seen.
  EXPECT_EQ(clockoffset::clockOffset(), 42);
  FakeClock::setNow(kEpoch + 1000);
  ZxTime t;
  clockoffset::setSupervisorNow(t);
  // 1000 + 42 = 1042.
  EXPECT_EQ(t.value(), 1042);

  ScriptedSupervisor s;
  writeConf(s.port());
  s.add(zx::test::reply(108, new ZxTime(1500)));
  // Once disabled, the offset is zero and a query sends nothing to the supervisor.
  clockoffset::disableClockOffset();
  EXPECT_EQ(clockoffset::clockOffset(), 0);
  EXPECT_FALSE(clockoffset::querySupervisorTime("127.0.0.1"));
  EXPECT_EQ(clockoffset::clockOffset(), 0);
  EXPECT_EQ(s.count(), 0);
}

}  // namespace
