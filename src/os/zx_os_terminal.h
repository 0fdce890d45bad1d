// The standard streams of a program as it finds them: whether standard
// output or standard error is a terminal (so that a command line draws a
// progress bar there and plain lines elsewhere), how many columns the
// terminal has, and whether the stream takes the ANSI escape sequences that
// move the cursor. Also the guard of the three standard descriptors, so that
// a program started with one of them closed never writes its output into a
// file or socket it opens later.
#pragma once

namespace zx {

namespace os {

enum class StandardStream { kInput, kOutput, kError };

// Whether the stream is a terminal (a console on Windows).
bool isTerminal(StandardStream stream);
// The terminal's width in columns; 0 when the stream is no terminal or the
// width cannot be read.
int terminalColumns(StandardStream stream);
// Makes a terminal stream take the escape sequences that move the cursor
// and clear lines (Windows consoles take them once asked to); false when
// it cannot, or the stream is no terminal.
bool enableTerminalEscapes(StandardStream stream);

// The standard streams that were closed when the program started, as
// guardStandardStreams() found them.
struct ClosedStreams {
  bool input = false;
  bool output = false;
  bool error = false;
};
// Puts the null device on each of descriptors 0, 1 and 2 that is closed, so
// that the next file or socket the program opens does not take its number
// and receive what was meant for standard output; says which were closed.
// Windows has no such numbers shared with sockets: nothing is done there.
ClosedStreams guardStandardStreams();

}  // namespace os

}  // namespace zx
