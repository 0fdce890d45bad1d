// Text conversions and error texts for the OS layer's Windows half.
#include "os/zx_os_win.h"

#include <climits>
#include <new>

#include "util/zx_out_of_memory.h"

namespace zx {

namespace os::win {

// Measures first with strict UTF-8, so that any byte sequence that is not UTF-8 makes the count 0.
// The text is then measured again in the ANSI code page. Whichever page gives the count is the one
// used to fill the result.
std::wstring wide(const ZxString& text) {
  std::wstring out;
  const int n = text.length();
  if (n <= 0) return out;
  UINT page = CP_UTF8;
  int size = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, text.c_str(), n, nullptr, 0);
  if (size <= 0) {
    page = CP_ACP;
    size = MultiByteToWideChar(page, 0, text.c_str(), n, nullptr, 0);
  }
  if (size <= 0) return out;
  try {
    out.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    oom::note();  // the conversions answer empty rather than throw
    return out;
  }
  // The fill uses the same page and flag as the measurement, so it must write exactly `size`
  // units. Any other count clears the result rather than leaving it half converted.
  if (MultiByteToWideChar(page, page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0, text.c_str(), n, &out[0], size) !=
      size)
    out.clear();
  return out;
}

ZxString utf8(const wchar_t* text, int n) {
  ZxString out;
  if (!text) return out;
  // A negative `n` means the text runs to its first 0. Lengths above INT_MAX / 4 are refused,
  // which keeps the UTF-8 byte count of the text well within an int.
  if (n < 0) {
    size_t length = wcslen(text);
    if (length > static_cast<size_t>(INT_MAX / 4)) return out;
    n = static_cast<int>(length);
  }
  if (n == 0) return out;
  // Two passes, as in wide(): the first call only measures the byte count, and the second fills a
  // buffer of exactly that size.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, n, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return out;
  std::string bytes;
  try {
    bytes.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    oom::note();
    return out;
  }
  // A short or failed fill returns `out` still empty, never a partial text.
  if (WideCharToMultiByte(CP_UTF8, 0, text, n, &bytes[0], size, nullptr, nullptr) != size) return out;
  out.assign(bytes.data(), size);  // notes its own failure
  return out;
}

namespace {

// Texts for the Winsock errors the library meets, for systems whose message
// tables lack them (FormatMessage then answers nothing).
const char* winsockText(unsigned long number) {
  switch (number) {
    case WSAEINTR:
      return "Interrupted function call";
    case WSAEACCES:
      return "Permission denied";
    case WSAEINVAL:
      return "Invalid argument";
    case WSAEMFILE:
      return "Too many open sockets";
    case WSAEWOULDBLOCK:
      return "Resource temporarily unavailable";
    case WSAENOTSOCK:
      return "Socket operation on non-socket";
    case WSAEMSGSIZE:
      return "Message too long";
    case WSAEADDRINUSE:
      return "Address already in use";
    case WSAEADDRNOTAVAIL:
      return "Cannot assign requested address";
    case WSAENETDOWN:
      return "Network is down";
    case WSAENETUNREACH:
      return "Network is unreachable";
    case WSAECONNABORTED:
      return "Software caused connection abort";
    case WSAECONNRESET:
      return "Connection reset by peer";
    case WSAENOBUFS:
      return "No buffer space available";
    case WSAENOTCONN:
      return "Socket is not connected";
    case WSAETIMEDOUT:
      return "Connection timed out";
    case WSAECONNREFUSED:
      return "Connection refused";
    case WSAEHOSTUNREACH:
      return "No route to host";
    case WSASYSNOTREADY:
      return "Network subsystem is unavailable";
    // Any other number gives null, and errorText() then falls back to "error N".
    default:
      return nullptr;
  }
}

}  // namespace

ZxString errorText(unsigned long number) {
  wchar_t* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
  // through the cast pointer. The text must therefore be released with LocalFree below.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(number), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  ZxString out;
  if (n > 0 && text) {
    DWORD end = n;
    // Trims trailing line breaks, blanks and periods. For example, "Some text.\r\n" (12 units)
    // ends as "Some text" (9).
    while (end > 0 && (text[end - 1] == L'\r' || text[end - 1] == L'\n' || text[end - 1] == L' ' ||
                       text[end - 1] == L'.'))
      --end;
    out = utf8(text, static_cast<int>(end));
  }
  if (text) LocalFree(text);
  // The text is empty when FormatMessage knew no message, when trimming left nothing or when
  // conversion failed. For example, an unknown number 123456 gives "error 123456".
  if (out.isEmpty()) {
    if (const char* known = winsockText(number))
      out.assign(known);
    else
      out.assign("error ").appendInt(static_cast<int>(number));
  }
  return out;
}

}  // namespace os::win

}  // namespace zx
