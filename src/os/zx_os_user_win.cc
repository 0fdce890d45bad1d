// The Windows account: the user name of the default network connection and
// the logon domain of the process's logon session.
#include "os/zx_os_user.h"

#define SECURITY_WIN32
#include "os/zx_os_win.h"

#include <ntsecapi.h>
#include <winnetwk.h>

#include <vector>

#include "util/zx_utf8.h"

namespace zx {

namespace os {

bool userName(ZxString& out) {
  std::vector<wchar_t> name(kMaxUserName + 1);
  DWORD size = static_cast<DWORD>(name.size());
  DWORD rc = WNetGetUserW(nullptr, name.data(), &size);
  if (rc == ERROR_MORE_DATA) return false;  // longer than any name the farm stores
  if (rc != NO_ERROR) return false;
  ZxString text = win::utf8(name.data());
  if (text.isEmpty() || utf8::wideLength(text.c_str(), static_cast<size_t>(text.length())) > kMaxUserName)
    return false;
  out = text;
  return true;
}

// Windows accounts have no numeric id; the temporary folder, the one user
// of the id elsewhere, is the user's own there.
ZxString userIdText() { return ZxString(); }

bool logonDomain(ZxString& out) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_STATISTICS statistics;
  DWORD size = 0;
  const BOOL read = GetTokenInformation(token, TokenStatistics, &statistics, sizeof statistics, &size);
  CloseHandle(token);
  if (!read) return false;
  PSECURITY_LOGON_SESSION_DATA session = nullptr;
  if (LsaGetLogonSessionData(&statistics.AuthenticationId, &session) != 0 || !session) return false;
  const std::wstring domain(session->LogonDomain.Buffer ? session->LogonDomain.Buffer : L"",
                            session->LogonDomain.Length / sizeof(wchar_t));
  LsaFreeReturnBuffer(session);
  // A local account's logon domain is the computer's own NetBIOS name: "."
  // then, as for an empty one.
  wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
  const bool local = domain.empty() || (GetComputerNameExW(ComputerNameNetBIOS, computer, &length) &&
                                        _wcsicmp(domain.c_str(), computer) == 0);
  out = local ? ZxString(".") : win::utf8(domain.c_str(), static_cast<int>(domain.size()));
  return true;
}

}  // namespace os

}  // namespace zx
