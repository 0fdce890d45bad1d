// The numbers of the supervisor protocol, in one place: the tags of the
// requests the client sends, the tags of the replies it relies on, and the
// job and work command codes (a command request's tag is its code). The
// client, the local supervisor, its probe and the tests all name them from
// here.
#pragma once

#include <cstdint>

namespace zx {

// Request tags other than the commands.
namespace ZxRequestTag {
enum : int {
  kQuery = 100,      // content: a query record; answer: the matching jobs in a ZxJobList
  kTime = 107,       // no content; answer: a ZxTime, the supervisor's clock
  kSubmit = 200,     // content: a ZxJobList of new jobs; answer: the accepted jobs
  kDiscovery = 401,  // content: a ZxDomain, sent by UDP broadcast
};
}  // namespace ZxRequestTag

// The last protocol version whose supervisors answer a command with bare
// lists of ids and faults; later ones (the message's kProtocolVersion)
// answer with a result record.
constexpr int kLastBareListVersion = 529;

// The largest request (the payload of one frame, before compression) that a
// supervisor is sure to take: the local supervisor's default limit. The
// command line, the C API and Python refuse a larger submission up front,
// naming this, and the command line sends large ones in batches under it.
constexpr int64_t kMaxRequestBytes = 16LL << 20;

// Reply tags. Any tag other than these refusals, rejections and redirects
// means success.
namespace ZxReplyTag {
enum : int {
  kNoResult = 0,       // the client pauses and fails
  kDone = 1,           // what the local supervisor answers on success
  kSubmitRefused = 3,  // a submit refused (a ZxErr, an "error" record or nothing)
  kRefused = 4,        // a submit, query or command refused (likewise)
  kRejected = 5,       // too many connections: try the next supervisor
  kRedirect = 7,       // the content's first field names the supervisor to use
};
}  // namespace ZxReplyTag

// The job and work command codes, by the names client interfaces know
// them ("ZX_COMMAND_KILL_JOB" is kKillJob). kInterruptJob and kCallback
// have no such name.
namespace ZxCommandCode {
enum : int {
  kRemoveJob = 201,
  kKillJob = 207,
  kInterruptJob = 208,
  kPreemptJob = 209,
  kBlockJob = 210,
  kModifyJob = 211,
  kUnblockJob = 215,
  kSuspendJob = 216,
  kResumeJob = 217,
  kRequeueJob = 219,
  kRetryJob = 220,
  kResubmitJob = 221,
  kBumpJob = 223,
  kMigrateJob = 224,
  kShoveJob = 225,
  kFailJob = 226,
  kRetireJob = 227,
  kResetJob = 231,
  kBumpUp = 290,    // sent as a bump command (kBumpJob) with direction 1
  kBumpDown = 291,  // sent as a bump command (kBumpJob) with direction 2
  kRetryWork = 604,
  kKillWork = 605,
  kInterruptWork = 606,
  kPreemptWork = 607,
  kBlockWork = 608,
  kModifyWork = 609,
  kUnblockWork = 610,
  kSuspendWork = 611,
  kResumeWork = 612,
  kRequeueWork = 613,
  kCompleteWork = 614,
  kRetireWork = 615,
  kCallback = 802,
};
}  // namespace ZxCommandCode

// Whether `code` lies in the range of the job commands (kRemoveJob to
// kResetJob; not every code in it names a command).
constexpr bool isJobCommand(int code) {
  return code >= ZxCommandCode::kRemoveJob && code <= ZxCommandCode::kResetJob;
}

// Whether `code` is one of the work commands (kRetryWork to kRetireWork).
constexpr bool isWorkCommand(int code) {
  return code >= ZxCommandCode::kRetryWork && code <= ZxCommandCode::kRetireWork;
}

}  // namespace zx
