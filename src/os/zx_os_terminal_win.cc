// Consoles by GetConsoleMode(), their width by the screen buffer's window,
// and the escape sequences by ENABLE_VIRTUAL_TERMINAL_PROCESSING.
#include "os/zx_os_terminal.h"

#include "os/zx_os_win.h"

namespace zx {

namespace os {

namespace {

// Named here for the Windows headers that predate it.
constexpr DWORD kVirtualTerminalProcessing = 0x0004;

HANDLE handleOf(StandardStream stream) {
  switch (stream) {
    case StandardStream::kInput:
      return GetStdHandle(STD_INPUT_HANDLE);
    case StandardStream::kOutput:
      return GetStdHandle(STD_OUTPUT_HANDLE);
    case StandardStream::kError:
      break;
  }
  return GetStdHandle(STD_ERROR_HANDLE);
}

}  // namespace

bool isTerminal(StandardStream stream) {
  HANDLE handle = handleOf(stream);
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

int terminalColumns(StandardStream stream) {
  if (!isTerminal(stream)) return 0;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(handleOf(stream), &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

bool enableTerminalEscapes(StandardStream stream) {
  HANDLE handle = handleOf(stream);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return false;
  if (mode & kVirtualTerminalProcessing) return true;
  return SetConsoleMode(handle, mode | kVirtualTerminalProcessing) != 0;
}

ClosedStreams guardStandardStreams() { return ClosedStreams(); }

}  // namespace os

}  // namespace zx
