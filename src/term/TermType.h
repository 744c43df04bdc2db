#pragma once
#include <functional>
#include <string>

#include "frontend/Result.h"

// A variable of the environment, or nullptr where it is not set: the
// process's own (std::getenv), or a table in the tests.
using EnvironmentLookup = std::function<const char*(const char*)>;

// What the environment says of the terminal, before anything is sent to it.
struct TerminalKind {
  // tmux or GNU screen stands between the program and the terminal: they
  // answer the queries themselves and take strings they do not know (the
  // kitty query among them) as the pane's title or the window's status.
  bool multiplexer = false;
  // xterm, which draws a line of double-width characters (DECDWL), so that
  // a 40-column screen keeps its shape and its text stays whole.
  bool doubleWidthLines = false;
};
TerminalKind terminalKindFrom(const EnvironmentLookup& environment);

// Whether the kitty graphics query may be sent: never behind a
// multiplexer, and only to a terminal whose device attributes say it is of
// the VT220's class or later (62 and up), which reads a string it does not
// know and drops it; the Linux console (6) and tmux and screen (1) print it
// or take it as a title.
bool mayAskKitty(const TerminalKind& kind, int deviceClass);

// A terminal whose cursor cannot be moved (TERM unset, empty or dumb, or a
// terminfo entry without cursor addressing) is refused: why, in one line.
// A TERM that no terminfo entry describes is taken as able.
Result<void> checkCursorAddressing(const EnvironmentLookup& environment);
