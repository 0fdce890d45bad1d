// Terminals by isatty() and the TIOCGWINSZ request; closed descriptors by
// fcntl(F_GETFD).
#include "os/zx_os_terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace zx {

namespace os {

namespace {

int descriptorOf(StandardStream stream) {
  switch (stream) {
    case StandardStream::kInput:
      return STDIN_FILENO;
    case StandardStream::kOutput:
      return STDOUT_FILENO;
    case StandardStream::kError:
      break;
  }
  return STDERR_FILENO;
}

// Opens the null device onto `fd` when it is closed; true when it was.
bool guard(int fd, int mode) {
  if (fcntl(fd, F_GETFD) != -1) return false;
  const int opened = open("/dev/null", mode | O_CLOEXEC);
  if (opened >= 0 && opened != fd) {
    dup2(opened, fd);
    close(opened);
  }
  return true;
}

}  // namespace

bool isTerminal(StandardStream stream) { return isatty(descriptorOf(stream)) == 1; }

int terminalColumns(StandardStream stream) {
  const int fd = descriptorOf(stream);
  if (isatty(fd) != 1) return 0;
  struct winsize size {};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

bool enableTerminalEscapes(StandardStream stream) { return isTerminal(stream); }

ClosedStreams guardStandardStreams() {
  // In order: a closed 0 is filled first, so that the null device opened
  // for it does not land on 1 or 2.
  ClosedStreams closed;
  closed.input = guard(STDIN_FILENO, O_RDONLY);
  closed.output = guard(STDOUT_FILENO, O_WRONLY);
  closed.error = guard(STDERR_FILENO, O_WRONLY);
  return closed;
}

}  // namespace os

}  // namespace zx
