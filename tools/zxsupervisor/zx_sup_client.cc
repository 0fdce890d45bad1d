// ZxSupClient: stamping, one exchange per connection, the typed requests
// and discovery.
#include "zx_sup_client.h"
#include "serial/zx_writer.h"

#include <new>

#include "message/zx_protocol.h"
#include "model/zx_error_record.h"
#include "net/zx_connection.h"
#include "net/zx_request.h"
#include "os/zx_os_user.h"
#include "util/zx_byte_buffer.h"

using namespace zx;

namespace zx::sup {

namespace {

// The reply's content as a T, taken from the reply; null
// when there is none or it is another class.
template <class T>
std::unique_ptr<T> take(ZxMessage& reply) {
  // The content is taken only when both the content object's own type and the message's declared
  // content type equal T::kClassNumber; only then is the static_cast made, and takeContent() hands
  // ownership from the reply to the returned pointer.
  ZxPack* c = reply.content();
  if (!c || c->typeId() != T::kClassNumber || reply.contentType() != T::kClassNumber) return nullptr;
  return std::unique_ptr<T>(static_cast<T*>(reply.takeContent()));
}

}  // namespace

// The user defaults to the operating system's user name when it can be read, and otherwise stays
// empty until setUser(); the domain defaults to "." and the zexa domain stays empty.
Client::Client(const std::string& host, int port, int timeoutMs)
    : host_(host), port_(port), timeoutMs_(timeoutMs) {
  ZxString name;
  if (zx::os::userName(name)) user_ = name;
  domain_ = ".";
}

// Called from encode(), so every request sent by exchange() and discover() carries the current
// user, domain, zexa domain and the protocol version.
void Client::stamp(ZxMessage& request) const {
  request.setUser(user_);
  request.setDomain(domain_);
  request.setZexaDomain(zexaDomain_);
  request.setVersion(ZxMessage::kProtocolVersion);
}

bool Client::encode(ZxMessage& request, std::string& bytes) {
  stamp(request);
  ZxWriter out;
  const int n = out.pack(request);
  // A pack size of zero or less counts as failure; exchange() reports it as kNoMemory.
  if (n <= 0) return false;
  bytes.assign(out.data(), static_cast<size_t>(n));
  return true;
}

// Each call opens its own TCP connection for exactly one send and one receive, and the connection
// closes when `c` goes out of scope. Every failure copies the connection's error into error_.
bool Client::exchangeBytes(const std::string& payload, std::string& answer) {
  ZxConnection c(ZxString(host_.c_str()), port_, ZxConnection::kTcp, timeoutMs_);
  if (!c.isActive()) {
    error_ = c.error();
    return false;
  }
  c.setTimeout(timeoutMs_);
  // A send that reports zero or fewer bytes counts as failure.
  if (c.send(payload.data(), payload.size()) <= 0) {
    error_ = c.error();
    return false;
  }
  ZxByteBuffer in;
  if (!c.receive(in)) {
    error_ = c.error();
    return false;
  }
  answer.assign(in.data(), in.size());
  return true;
}

bool Client::exchange(ZxMessage& request, ZxMessage& reply) {
  // Cleared first so that lastTag() reads 0 after any failure below.
  lastTag_ = 0;
  std::string payload;
  if (!encode(request, payload)) {
    error_ = ZxErr(ZxConnection::kNoMemory);
    return false;
  }
  std::string answer;
  if (!exchangeBytes(payload, answer)) return false;
  // The tag is read from the reply even when unpack() did not succeed.
  reply.unpack(answer.data(), static_cast<int>(answer.size()));
  lastTag_ = reply.tag();
  return true;
}

// Three cases in order: a ZxErr content is returned as it came; an error record's text becomes a
// kFreeText error; anything else becomes a general line, e.g. "refused (tag 7)" for a reply tagged
// 7.
ZxErr refusalOf(const ZxMessage& reply) {
  ZxPack* c = reply.content();
  if (c && c->typeId() == ZxErr::kClassNumber) return *static_cast<ZxErr*>(c);
  if (c && c->typeId() == ZxErrorRecord::kClassNumber)
    return errorOf(ZxErr::kFreeText, static_cast<ZxErrorRecord*>(c)->text());
  return errorOf(ZxErr::kFreeText, ZxString("refused (tag ").appendInt(reply.tag()).append(")"));
}

std::unique_ptr<ZxJobList> Client::submit(ZxJobList& jobs, ZxErr& error) {
  ZxRequest request(ZxRequestTag::kSubmit, &jobs);
  ZxMessage reply;
  if (!exchange(request.message(), reply)) {
    error = error_;
    return nullptr;
  }
  // Both the submit-specific refusal tag and the general one are taken as refusals; any other tag
  // must carry a job list.
  if (reply.tag() == ZxReplyTag::kSubmitRefused || reply.tag() == ZxReplyTag::kRefused) {
    error = refusalOf(reply);
    return nullptr;
  }
  std::unique_ptr<ZxJobList> accepted = take<ZxJobList>(reply);
  if (!accepted) failed(error, "the answer holds no job list");
  return accepted;
}

std::unique_ptr<ZxJobList> Client::query(ZxQuery& query, ZxErr& error) {
  ZxRequest request(ZxRequestTag::kQuery, &query);
  ZxMessage reply;
  if (!exchange(request.message(), reply)) {
    error = error_;
    return nullptr;
  }
  if (reply.tag() == ZxReplyTag::kRefused) {
    error = refusalOf(reply);
    return nullptr;
  }
  std::unique_ptr<ZxJobList> jobs = take<ZxJobList>(reply);
  if (!jobs) failed(error, "the answer holds no job list");
  return jobs;
}

std::unique_ptr<ZxResult> Client::command(int code, ZxCommand& command, ZxErr& error) {
  command.setAction(code);
  ZxRequest request(code, &command);
  ZxMessage reply;
  if (!exchange(request.message(), reply)) {
    error = error_;
    return nullptr;
  }
  // The version check comes before the tag check, so a reply at or below kLastBareListVersion
  // fails even when it is a refusal.
  if (reply.version() <= kLastBareListVersion) {
    failed(error, "the answer is of an old protocol version");
    return nullptr;
  }
  // A command refused as a whole comes back as a refusal: its record says why.
  if (reply.tag() == ZxReplyTag::kRefused) {
    error = refusalOf(reply);
    return nullptr;
  }
  std::unique_ptr<ZxResult> result = take<ZxResult>(reply);
  if (!result) failed(error, "the answer holds no result record");
  return result;
}

bool Client::time(ZxTime& out, ZxErr& error) {
  ZxMessage request(ZxRequestTag::kTime);
  ZxMessage reply;
  if (!exchange(request, reply)) {
    error = error_;
    return false;
  }
  // No refusal tag is tested here: any reply without a ZxTime content fails.
  std::unique_ptr<ZxTime> t = take<ZxTime>(reply);
  if (!t) return failed(error, "the answer holds no time");
  out = *t;
  return true;
}

// Unlike the TCP exchanges, failures are written straight into `error` and error_ is left
// unchanged.
bool Client::discover(ZxString& from, ZxErr& error) {
  lastTag_ = 0;
  ZxMessage request(ZxRequestTag::kDiscovery);
  std::string payload;
  if (!encode(request, payload)) return failed(error, "out of memory");
  ZxConnection c(ZxString(host_.c_str()), port_, ZxConnection::kUdp, timeoutMs_);
  if (c.send(payload.data(), payload.size()) <= 0) {
    error = c.error();
    return false;
  }
  ZxByteBuffer in;
  if (!c.receive(in)) {
    error = c.error();
    return false;
  }
  ZxMessage reply;
  reply.unpack(in.data(), static_cast<int>(in.size()));
  lastTag_ = reply.tag();
  // Only these two tags count as a failed discovery; a reply with any other tag succeeds, and
  // `from` gets the dotted address of whoever answered.
  if (reply.tag() == ZxReplyTag::kNoResult || reply.tag() == ZxReplyTag::kRejected) {
    return failed(error, ZxString("discovery answered with tag ").appendInt(reply.tag()));
  }
  from = c.peer().dottedText();
  return true;
}

ZxJob* makeJob(const ZxString& name, int items, int cpus) {
  ZxJob* job = new (std::nothrow) ZxJob;
  if (!job) return nullptr;
  job->setName(name);
  job->setCpus(cpus);
  job->setPrototype("maya");
  // Items are named by their 1-based index, so items = 3 gives "1", "2", "3". If an item cannot be
  // allocated, the loop stops and the job is returned with fewer items.
  for (int i = 1; i <= items; ++i) {
    ZxWork* w = new (std::nothrow) ZxWork;
    if (!w) break;
    w->setName(ZxString(i));
    job->agenda().append(w);
  }
  return job;
}

}  // namespace zx::sup
