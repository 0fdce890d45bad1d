// ZxErr: the template table and message formatting.
#include "model/zx_err.h"

#include <algorithm>
#include <iterator>

namespace zx {

namespace {
// One row of the template table: an error code and the message text that message() expands for it.
struct Template {
  // The key templateFor searches on; rows must stay in strictly ascending code order, because the
  // lookup is a binary search.
  int code;
  // A string literal, so the pointer templateFor returns stays valid for the whole run.
  const char* text;
};

// Sorted by code. The spellings are the ones users and scripts have always
// seen; codes 29, 36, 2053 and 3062 have no template on purpose.
constexpr Template kTemplates[] = {
    // Transport, client side.
    {1, "unable to establish key exchange"},
    {2, "openssl error: $ERROR"},
    {3, "couldn't use nonactive connection"},
    {4, "unable to compress input data"},
    {5, "tcp send socket timed out"},
    {6, "couldn't imprint connection"},
    {7, "couldn't write compressed length to header"},
    {8, "couldn't write length to header"},
    {9, "raw tcp send socket timed out"},
    {10, "couldn't open udp socket"},
    {11, "udp bind fail: $ERROR"},
    {12, "unable to resolve host name"},
    {13, "udp send fail: $ERROR"},
    {14, "unable to allocate memory for network connection"},
    {15, "tcp receive socket timed out"},
    {16, "blank message"},
    {17, "tcp receive fail: $ERROR"},
    {18, "tcp comm version doesn't match - version: $VERSION"},
    {19, "couldn't read tcp comm length: $ERROR"},
    {20, "no data in comm"},
    {21, "unable to uncompress data"},
    {22, "openssl tcp send socket timed out"},
    {23, "openssl tcp receive fail: $ERROR"},
    {24, "openssl tcp comm version doesn't match - version: $VERSION"},
    {25, "couldn't read openssl tcp comm length: $ERROR"},
    {26, "no data in comm"},
    {27, "couldn't allocate enough memory for udp buffer"},
    {28, "udp receive socket timed out"},
    {30, "blank message"},
    {31, "udp comm version doesn't match - version: $VERSION"},
    {32, "host name unspecified"},
    {33, "unable to set send socket timeout"},
    {34, "unable to set receive socket timeout"},
    {35, "unable to connect to host"},
    {37, "unable to connect to host: $ERROR"},
    {38, "couldn't open tcp socket"},
    {39, "couldn't locate entry for udp protocol."},
    {40, "couldn't locate entry for tcp protocol."},
    // A frame or raw send that the system refused part-way.
    {42, "tcp send fail: $ERROR"},
    // Transport, listening side.
    {1039, "select fail: $ERROR"},
    {1040, "problem accepting connection"},
    {1041, "couldn't open udp socket"},
    {1042, "unable to determine local host name"},
    {1043, "couldn't open tcp socket"},
    {1044, "unable to set send socket timeout"},
    {1045, "unable to set receive socket timeout"},
    {1046, "unable to obtain socket info - $ERROR"},
    {1047, "unable to listen on socket"},
    {1048, "udp bind fail: $ERROR"},
    {1049, "openssl tcp bind fail: $ERROR"},
    {1050, "tcp bind fail: $ERROR"},
    {1051, "connection rejected - too many connections"},
    // Reply handling.
    {2051, "unspecifed error"},
    {2052, "ERROR: data returned blank"},
    {2054, "access denied"},
    // Supervisor answers.
    {3055, "message invalid"},
    {3056, "no jobs specifed to submit."},
    {3057, "supervisor not accepting jobs."},
    {3058, "job submission denied - no authorization."},
    {3059, "job submission denied - no password."},
    {3060, "job submission denied - $ERROR"},
    {3061, "couldn't find host(s)."},
    {3063, "couldn't find jobs(s)."},
    {3064, "job submission denied - must be administrator to use elite job flag."},
    {3065,
     "log file too large >$SIZE bytes and has been truncated. please refer to job log directory located on "
     "the "
     "supervisor for the entire file."},
    // Worker answers.
    {4062, "Unable to launch job."},
    {4063, "Job data corrupt."},
    {4064, "Worker auto-mount disabled."},
    {4065, "Worker unable to satisfy requirements."},
    {4066, "Worker no cpus available."},
    {4067, "Account doesn't exist."},
    {4068, "Worker already processing new job."},
    {4069, "job not assigned."},
    {4070, "Unable to login to windows."},
    {4071, "Drive is already mounted on this host."},
    // Free text.
    {100000, "$ERROR"},
    {100001, "general error"},
    {100002, "cancelled"},
    {100003, "time limit of the call reached"},
};

// Fallback for codes without a row; it is spelled like the template of 100001, so an unknown code
// and kGeneral produce the same line.
constexpr const char* kGeneralError = "general error";
}  // namespace

// Binary search over the sorted table. Example: code 29 has no row; lower_bound passes 28 (28 <
// 29) and stops at the row for 30, which is not 29, so the result is "general error". Codes 36,
// 2053 and 3062 end the same way.
const char* ZxErr::templateFor(int code) {
  const Template* end = std::end(kTemplates);
  // The comparator compares a row's code with the plain int being searched for. A row inserted out
  // of order can make lower_bound miss codes that do have a template.
  const Template* t = std::lower_bound(std::begin(kTemplates), end, code,
                                       [](const Template& a, int c) { return a.code < c; });
  // Both checks are needed: any code above 100003 makes lower_bound return end, and in a gap it
  // returns the next higher row, which holds a different code.
  return (t != end && t->code == code) ? t->text : kGeneralError;
}

// Picks the template first and then expands it with the stored values, so a code without a
// template still yields "general error" even when values are set.
ZxString ZxErr::message() const { return values_.expand(ZxString(templateFor(code_))); }

}  // namespace zx
