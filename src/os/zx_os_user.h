// The account the process runs as: its name and its logon domain, behind a
// small interface that each platform fills in (here: the password database).
#pragma once

#include "util/zx_string.h"

namespace zx {

namespace os {

// User names longer than this are refused: the farm stores and sends user
// names in fields of this size. Characters are counted as Windows counts
// them (utf8::wideLength()), so "Jürgen" is 6 and a Japanese name of 100
// characters fits.
constexpr int kMaxUserName = 256;

// The name of the account the process runs as; false (and `out` unchanged)
// when it cannot be found or is longer than kMaxUserName characters.
bool userName(ZxString& out);

// The numeric user id of the process as decimal text.
ZxString userIdText();

// The logon domain of the account. This platform has no logon domains, so the
// answer is always false; callers then use "." (a local account).
bool logonDomain(ZxString& out);

}  // namespace os

}  // namespace zx
