// Tests of the zxsupervisor program as a process on 127.0.0.1: every
// request's main path over the network, discovery and its domain, bad
// input (wrong version, cut, oversized, stalled, undecodable) dropped or
// refused while others are served, connections turned away beyond the
// limit, clean stops on SIGTERM and SIGINT with the jobs kept, and the
// errors it starts with.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "message/zx_protocol.h"
#include "model/zx_bump_command.h"
#include "model/zx_field.h"
#include "model/zx_filter.h"
#include "model/zx_job_id.h"
#include "model/zx_modify_command.h"
#include "model/zx_work_id.h"
#include "net/zx_net_peer.h"
#include "os/zx_os_host.h"
#include "support/zx_test_strings.h"
#include "zx_sup_client.h"
#include "zx_sup_process.h"

using namespace zx;

namespace {

using zx::test::Supervisor;
using zx::test::TempFolder;

// Collects the ids a result reports as affected, job ids first and then work ids, so the expected
// lists in the steps below must follow that order.
std::vector<std::string> affected(const ZxResult& r) {
  std::vector<std::string> ids;
  for (int i = 0; i < r.jobIdList().count(); ++i) ids.push_back(str(r.jobIdList().get(i)->idText()));
  for (int i = 0; i < r.workIdList().count(); ++i) ids.push_back(str(r.workIdList().get(i)->idText()));
  return ids;
}

// Reads the whole file as text; a file that cannot be opened yields an empty string.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Counts occurrences, overlapping ones included, because each search resumes one character after
// the last match: "aa" occurs twice in "aaa". Only non-empty words are passed here.
int countOf(const std::string& text, const std::string& word) {
  int n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

// A plain TCP connection to 127.0.0.1:port, -1 when it fails.
int connectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  // The descriptor is closed when the connection fails, so a -1 return leaves no socket open.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads the one frame of `bytes` into `message`.
bool messageOfFrame(const std::string& bytes, ZxMessage& message) {
  // The frame is a 9-byte header followed by the compressed payload; its first byte must be 2, and
  // two big-endian 32-bit sizes follow it.
  if (bytes.size() < 9 || bytes[0] != 2) return false;
  auto big32 = [&](size_t at) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
  };
  // c is the compressed length at offset 1 and u is the uncompressed length at offset 5.
  const uint32_t c = big32(1), u = big32(5);
  // The frame must hold exactly one payload, with no trailing bytes: a 20-byte compressed payload
  // needs a 29-byte frame. The announced size is capped at 1 MiB (1048576 bytes) before any buffer
  // is allocated.
  if (bytes.size() != 9 + c || u > (1u << 20)) return false;
  std::string payload(u, '\0');
  uLongf n = u;
  // zlib must inflate the payload to exactly the announced size; a shorter result counts as a bad
  // frame too.
  if (uncompress(reinterpret_cast<Bytef*>(&payload[0]), &n, reinterpret_cast<const Bytef*>(bytes.data() + 9),
                 c) != Z_OK ||
      n != u)
    return false;
  return message.unpack(payload.data(), static_cast<int>(u)) == ZxPack::kOk;
}

// Submits one job named `name`; its id, or -1.
int submitOne(zx::sup::Client& client, const char* name, int items = 2) {
  ZxJobList jobs;
  jobs.append(zx::sup::makeJob(ZxString(name), items));
  ZxErr error;
  // The EXPECT records a failed submit without stopping the test, and the caller still gets -1.
  std::unique_ptr<ZxJobList> accepted = client.submit(jobs, error);
  EXPECT_TRUE(accepted) << str(error.message());
  // Returns -1 when nothing was accepted or when the accepted list does not hold exactly one job.
  return accepted && accepted->count() == 1 ? accepted->get(0)->id() : -1;
}

TEST(SupervisorProcess, EveryRequestOverTheNetwork) {
  TempFolder folder;
  Supervisor supe;
  ASSERT_TRUE(supe.start(folder.file("jobs.db"), {"--port-file", folder.file("port")}));
  // The port file holds the listening port followed by a newline.
  EXPECT_EQ(readFile(folder.file("port")), std::to_string(supe.port()) + "\n");
  zx::sup::Client client("127.0.0.1", supe.port(), 10000);
  client.setUser("alice");
  // A fresh store gives out ids from 1 in submission order, so "first" gets 1 and "second" gets 2.
  ASSERT_EQ(submitOne(client, "first", 3), 1);
  ASSERT_EQ(submitOne(client, "second"), 2);

  ZxQuery all;
  // Asking for the "subjobs" field makes subjobs come back in the answer; the three-item job
  // carries one subjob and three items to do.
  all.fieldList().append(new ZxField(ZxString("subjobs"), 0));
  ZxErr error;
  std::unique_ptr<ZxJobList> jobs = client.query(all, error);
  ASSERT_TRUE(jobs) << str(error.message());
  ASSERT_EQ(jobs->count(), 2);
  EXPECT_EQ(str(jobs->get(0)->name()), "first");
  EXPECT_EQ(jobs->get(0)->subjobs().count(), 1);
  EXPECT_EQ(jobs->get(0)->todo(), 3);
  EXPECT_EQ(str(jobs->get(1)->user()), "alice");

  // Each command's main path, in an order in which each one applies.
  struct Step {
    int code;
    std::vector<std::string> targets;
    std::vector<std::string> affected;
  } steps[] = {
      {ZxCommandCode::kSuspendJob, {"1"}, {"1"}},        {ZxCommandCode::kResumeJob, {"1"}, {"1"}},
      {ZxCommandCode::kBlockJob, {"1"}, {"1"}},          {ZxCommandCode::kUnblockJob, {"1"}, {"1"}},
      {ZxCommandCode::kModifyJob, {"1"}, {"1"}},         {ZxCommandCode::kBumpJob, {"1"}, {"1"}},
      {ZxCommandCode::kInterruptJob, {"1"}, {"1"}},      {ZxCommandCode::kPreemptJob, {"1"}, {"1"}},
      {ZxCommandCode::kKillWork, {"1:2"}, {"1:2"}},      {ZxCommandCode::kRetryWork, {"1:2"}, {"1:2"}},
      {ZxCommandCode::kKillJob, {"1", "2"}, {"1", "2"}}, {ZxCommandCode::kRetryJob, {"2"}, {"2"}},
      {ZxCommandCode::kRequeueJob, {"1"}, {"1"}},        {ZxCommandCode::kRetireJob, {"1"}, {"1"}},
      {ZxCommandCode::kRemoveJob, {"1"}, {"1"}},
  };
  // The steps run in order, and each depends on the ones before it: resume follows suspend,
  // unblock follows block, and retrying work 1:2 follows killing it. Killing both jobs comes
  // before retrying job 2, and requeue, retire and remove act on job 1, so only job 2 should
  // remain.
  for (const Step& st : steps) {
    SCOPED_TRACE(st.code);
    std::unique_ptr<ZxCommand> cmd;
    // A modify carries a job holding the new values plus the list of fields to take from it, here
    // a priority of 10. A bump carries a direction.
    if (st.code == ZxCommandCode::kModifyJob) {
      ZxModifyCommand* m = new ZxModifyCommand;
      m->job().setPriority(10);
      m->fields().append(new ZxField(ZxString("priority"), 0));
      cmd.reset(m);
    } else if (st.code == ZxCommandCode::kBumpJob) {
      ZxBumpCommand* b = new ZxBumpCommand;
      b->setDirection(1);
      cmd.reset(b);
    } else {
      cmd.reset(new ZxCommand);
    }
    cmd->setRestrictions(false);
    // A target containing a colon, such as "1:2", is sent as a work id; any other target is sent
    // as a job id.
    for (const std::string& t : st.targets) {
      if (t.find(':') != std::string::npos)
        cmd->workIdList().append(new ZxWorkId(ZxString(t.c_str())));
      else
        cmd->jobIdList().append(new ZxJobId(ZxString(t.c_str())));
    }
    std::unique_ptr<ZxResult> r = client.command(st.code, *cmd, error);
    ASSERT_TRUE(r) << str(error.message());
    EXPECT_EQ(affected(*r), st.affected);
    EXPECT_EQ(r->error().code(), 0);
  }
  // An empty query returns every job that is left. Job 2 was killed and then retried, so it should
  // be pending.
  ZxQuery left;
  jobs = client.query(left, error);
  ASSERT_TRUE(jobs);
  ASSERT_EQ(jobs->count(), 1);
  EXPECT_EQ(jobs->get(0)->id(), 2);
  EXPECT_EQ(str(jobs->get(0)->status().name()), "pending");

  ZxTime t;
  ASSERT_TRUE(client.time(t, error)) << str(error.message());
  // The supervisor's clock may differ from the host's by at most 5 seconds.
  EXPECT_LE(std::llabs(t.toUnix() - os::unixNow()), 5);

  ZxString from;
  ASSERT_TRUE(client.discover(from, error)) << str(error.message());
  // Discovery answers with the address it was reached from, which here is the loopback address.
  EXPECT_EQ(str(from), "127.0.0.1");
  EXPECT_EQ(supe.stop(), 0);
}

// A refusal reaches the caller as the record the supervisor sent: its code
// as well as its words, whichever part of the supervisor refused.
TEST(SupervisorProcess, RefusalsKeepTheirCodeOnTheWayBack) {
  Supervisor supe;
  ASSERT_TRUE(supe.start(":memory:"));
  zx::sup::Client client("127.0.0.1", supe.port(), 10000);
  client.setUser("alice");
  ASSERT_EQ(submitOne(client, "kept"), 1);
  // Each request answers whether it was answered (rather than refused).
  auto command = [&](int code, ZxCommand* cmd, const char* statusFilter, bool namesJob, ZxErr& error) {
    // The lambda takes ownership of the command, so it is freed however the request ends.
    std::unique_ptr<ZxCommand> owned(cmd);
    if (statusFilter) cmd->filterList().append(new ZxFilter(ZxString("status"), ZxString(statusFilter)));
    if (namesJob) cmd->jobIdList().append(new ZxJobId(ZxString("1")));
    // True only when a result came back; a refusal leaves its code and message in `error`.
    return client.command(code, *cmd, error) != nullptr;
  };
  struct Case {
    const char* what;
    std::function<bool(ZxErr&)> send;
    int code;
    const char* message;
  } cases[] = {
      {"submit without a user",
       [&](ZxErr& error) {
         // A separate client with an empty user keeps the shared client's user, alice, untouched
         // for the remaining cases.
         zx::sup::Client nobody("127.0.0.1", supe.port(), 10000);
         nobody.setUser("");
         ZxJobList jobs;
         jobs.append(zx::sup::makeJob("x", 1));
         return nobody.submit(jobs, error) != nullptr;
       },
       zx::sup::kNoAuthorization, "job submission denied - no authorization."},
      {"query with an unknown filter",
       [&](ZxErr& error) {
         ZxQuery q;
         q.filterList().append(new ZxFilter(ZxString("colour"), ZxString("red")));
         return client.query(q, error) != nullptr;
       },
       ZxErr::kFreeText, "unknown filter: colour"},
      {"kill with an unknown status",
       [&](ZxErr& error) { return command(ZxCommandCode::kKillJob, new ZxCommand, "sleepy", true, error); },
       ZxErr::kFreeText, "unknown status: sleepy"},
      {"modify of an unknown field",
       [&](ZxErr& error) {
         ZxModifyCommand* m = new ZxModifyCommand;
         m->fields().append(new ZxField(ZxString("colour"), 0));
         return command(ZxCommandCode::kModifyJob, m, nullptr, true, error);
       },
       ZxErr::kFreeText, "unknown job field to modify: colour"},
      {"kill naming no jobs",
       [&](ZxErr& error) { return command(ZxCommandCode::kKillJob, new ZxCommand, nullptr, false, error); },
       zx::sup::kNoSuchJobs, "couldn't find jobs(s)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZxErr error;
    // Every case must be refused, and the exact code and text must reach the caller.
    EXPECT_FALSE(c.send(error));
    EXPECT_EQ(error.code(), c.code);
    EXPECT_EQ(str(error.message()), c.message);
  }
  EXPECT_EQ(supe.stop(), 0);
}

TEST(SupervisorProcess, DiscoveryForAnotherDomainIsLeftToItsSupervisor) {
  TempFolder folder;
  Supervisor supe;
  ASSERT_TRUE(supe.start(":memory:", {"--domain", "studio"}, folder.file("log")));
  struct Case {
    const char* domain;
    bool answered;
  } cases[] = {{"studio", true}, {"", true}, {"other", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.domain);
    // The unanswered case gets a 300 ms timeout, because no reply ever comes and the test would
    // otherwise wait the full 10 seconds.
    zx::sup::Client client("127.0.0.1", supe.port(), c.answered ? 10000 : 300);
    client.setZexaDomain(c.domain);
    ZxString from;
    ZxErr error;
    EXPECT_EQ(client.discover(from, error), c.answered) << str(error.message());
  }
  EXPECT_EQ(supe.stop(), 0);
  // The refused discovery leaves a line in the log, which is complete only after the supervisor
  // has stopped.
  EXPECT_NE(readFile(folder.file("log")).find("discovery for domain other left to its own supervisor"),
            std::string::npos);
}

TEST(SupervisorProcess, BadInputIsDroppedWhileOthersAreServed) {
  TempFolder folder;
  Supervisor supe;
  // A 300 ms timeout for stalled connections and a 65536-byte limit on requests.
  ASSERT_TRUE(
      supe.start(":memory:", {"--timeout", "300", "--max-request-bytes", "65536"}, folder.file("log")));
  zx::sup::Client client("127.0.0.1", supe.port(), 10000);
  const std::string good = zx::test::zlibOf("payload");
  struct Case {
    const char* what;
    std::string bytes;
    bool answered;    // a refusal comes back; otherwise the connection is only closed
    bool closeFirst;  // the client closes its side after sending
  } cases[] = {
      {"a wrong version byte", zx::test::frameBytes(good, 7, 3), false, false},
      {"a frame cut short", zx::test::frameBytes(good, 7).substr(0, 12), false, true},
      {"a frame larger than allowed", zx::test::frameBytes(good, 1u << 20), false, false},
      {"a header and then nothing", zx::test::frameBytes(good, 7).substr(0, 9), false, false},
      {"nothing at all", std::string(), false, false},
      {"a payload that is no message", zx::test::frameOf("no message here"), true, false},
  };
  // Counts the cases that should be dropped silently; the log must show exactly that many drop
  // lines.
  int dropped = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int fd = connectTo(supe.port());
    ASSERT_GE(fd, 0);
    const long long start = zx::test::nowMs();
    ASSERT_TRUE(zx::test::writeAll(fd, c.bytes));
    // Closing the write side lets the supervisor see end-of-stream partway through the frame.
    if (c.closeFirst) ::shutdown(fd, SHUT_WR);
    // Meanwhile another client is served.
    EXPECT_GT(submitOne(client, c.what), 0);
    // Waits up to 10 s for the supervisor to close the connection, but the check below requires
    // this to happen within 5 s.
    const std::string answer = zx::test::readUntilClosed(fd, 10000);
    ::close(fd);
    EXPECT_LT(zx::test::nowMs() - start, 5000) << "dropped within the time limits";
    if (!c.answered) {
      ++dropped;
      // A dropped connection is closed without a single byte sent back.
      EXPECT_EQ(answer, "");
      continue;
    }
    // One frame holding a refusal of the message.
    ZxMessage reply;
    // The answered case must get back exactly one well-formed frame, with no extra bytes.
    ASSERT_TRUE(messageOfFrame(answer, reply));
    EXPECT_EQ(reply.tag(), ZxReplyTag::kRefused);
    const ZxErr refusal = zx::sup::refusalOf(reply);
    EXPECT_EQ(refusal.code(), zx::sup::kMessageInvalid);
    EXPECT_EQ(str(refusal.message()), "message invalid");
  }
  // A message whose content is of a class no request carries: refused, and
  // the library's own line about it goes to the log, not to the standard
  // output that nobody reads any more.
  for (int i = 0; i < 3; ++i) {
    // Sent three times, so the log must hold three matching decode lines.
    ZxMessage request(ZxRequestTag::kSubmit), reply;
    request.setContent(new ZxMessage(1));
    ASSERT_TRUE(client.exchange(request, reply));
    EXPECT_EQ(reply.tag(), ZxReplyTag::kRefused);
  }
  EXPECT_EQ(supe.stop(), 0);
  const std::string log = readFile(folder.file("log"));
  EXPECT_EQ(countOf(log, " dropped: "), dropped);
  EXPECT_EQ(countOf(log, "trying to decode unregistered class: 7"), 3) << log;
}

TEST(SupervisorProcess, ConnectionsBeyondTheLimitAreTurnedAway) {
  TempFolder folder;
  Supervisor supe;
  // Only one connection is served at a time, and an idle connection is held for at most 3000 ms.
  ASSERT_TRUE(supe.start(":memory:", {"--max-connections", "1", "--timeout", "3000"}, folder.file("log")));
  // A client that never sends holds the only worker.
  const int holder = connectTo(supe.port());
  ASSERT_GE(holder, 0);
  zx::sup::Client client("127.0.0.1", supe.port(), 5000);
  int tag = 0, version = 0;
  // Polls up to 50 times, 50 ms apart, until the reply is kRejected. The exchange itself succeeds,
  // because the rejection arrives as a reply.
  for (int attempt = 0; attempt < 50 && tag != ZxReplyTag::kRejected; ++attempt) {
    ZxMessage request(ZxRequestTag::kTime), reply;
    ASSERT_TRUE(client.exchange(request, reply)) << str(client.error().message());
    tag = reply.tag();
    version = reply.version();
    if (tag != 5) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(tag, 5);
  EXPECT_EQ(version, 350);
  ::close(holder);
  // Once the worker is free again, requests are served.
  for (int attempt = 0; attempt < 100; ++attempt) {
    ZxMessage request(ZxRequestTag::kTime), reply;
    ASSERT_TRUE(client.exchange(request, reply));
    tag = reply.tag();
    if (tag == 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(tag, 1);
  EXPECT_EQ(supe.stop(), 0);
  // The log line names the configured limit of 1.
  EXPECT_NE(readFile(folder.file("log")).find("turned away: all 1 connections busy"), std::string::npos);
}

TEST(SupervisorProcess, StopsCleanlyOnSignalsAndKeepsItsJobs) {
  // Both signals must give a clean stop.
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    TempFolder folder;
    const std::string db = folder.file("jobs.db");
    {
      Supervisor supe;
      ASSERT_TRUE(supe.start(db));
      zx::sup::Client client("127.0.0.1", supe.port(), 10000);
      for (const char* n : {"a", "b", "c"}) submitOne(client, n);
      // Sends the signal, waits up to 15 s for the exit, and requires exit status 0.
      supe.process().kill(signal);
      ASSERT_TRUE(supe.process().wait(15000));
      EXPECT_EQ(supe.process().status(), 0);
    }
    // A restart on the same file must find all three jobs and continue numbering at 4.
    Supervisor again;
    ASSERT_TRUE(again.start(db));
    zx::sup::Client client("127.0.0.1", again.port(), 10000);
    ZxQuery all;
    ZxErr error;
    std::unique_ptr<ZxJobList> jobs = client.query(all, error);
    ASSERT_TRUE(jobs) << str(error.message());
    EXPECT_EQ(jobs->count(), 3);
    EXPECT_EQ(submitOne(client, "d"), 4);
    EXPECT_EQ(again.stop(), 0);
  }
}

TEST(SupervisorProcess, ErrorsAtStart) {
  TempFolder folder;
  Supervisor first;
  // This supervisor holds its port, so the first case below cannot listen on that same port.
  ASSERT_TRUE(first.start(":memory:"));
  // A text file long enough to be mistaken for a database header.
  std::ofstream(folder.file("text.db")) << "not a database at all, but long enough to look like a header\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{"--port", std::to_string(first.port()), "--db", ":memory:"}, 1, "cannot listen on 127.0.0.1 port"},
      {{"--port", "0", "--db", folder.file("text.db")}, 1, "not a database"},
      {{"--bogus"}, 2, "unknown option --bogus"},
      {{"--port", "70000"}, 2, "bad value for --port"},
      {{"--sync", "sometimes"}, 2, "bad value for --sync"},
  };
  // Failures at run time (listening, opening the store) exit with status 1; bad options exit with
  // status 2. 70000 is outside the 16-bit port range.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    // The program path goes first, as the child's argv[0].
    std::vector<std::string> args = {ZX_SUPERVISOR_PATH};
    args.insert(args.end(), c.args.begin(), c.args.end());
    zx::test::Child child;
    const std::string err = folder.file("err");
    // Removing the error file means text left by the previous case cannot satisfy this case's
    // check.
    std::remove(err.c_str());
    ASSERT_TRUE(child.start(args, err));
    ASSERT_TRUE(child.wait(15000));
    EXPECT_EQ(child.status(), c.status);
    EXPECT_NE(readFile(err).find(c.says), std::string::npos) << readFile(err);
  }
  EXPECT_EQ(first.stop(), 0);
}

}  // namespace
