#!/usr/bin/env bash
# The layer check itself: it passes on the sources, and it fails on small
# trees that each break one rule.
set -u
checker=$1
sources=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=support/check-expect.sh
source "$(dirname "$0")/support/check-expect.sh"

# A tree with one file per layer, each including the one below it.
tree() {
  local dir=$work/$1
  rm -rf "$dir"
  mkdir -p "$dir"/src/{pc,runtime,screen,input,study,frontend,files,headless,window}
  echo '#include <atomic>' > "$dir/src/pc/Pc.h"
  echo '#include "pc/Pc.h"' > "$dir/src/runtime/Run.h"
  echo '#include "runtime/Run.h"' > "$dir/src/screen/Screen.h"
  echo '#include "screen/Screen.h"' > "$dir/src/input/Input.h"
  echo '#include "input/Input.h"' > "$dir/src/study/Study.h"
  echo '#include "study/Study.h"' > "$dir/src/frontend/Front.h"
  printf '#include "frontend/Front.h"\n#include "pc/Pc.h"\n' > "$dir/src/files/Files.h"
  printf '#include "frontend/Front.h"\n#include "files/Files.h"\n' > "$dir/src/headless/main.cpp"
  printf '#include <SDL.h>\n#include "frontend/Front.h"\n' > "$dir/src/window/main.cpp"
  echo "$dir"
}

expect pass "the sources" "$sources"
expect pass "a tree that looks down" "$(tree down)"
t=$(tree up) && echo '#include "study/Study.h"' >> "$t/src/screen/Screen.h"
expect fail "the screen including the study" "$t"
t=$(tree pcup) && echo '  #  include "runtime/Run.h"' >> "$t/src/pc/Pc.h"
expect fail "the virtual PC including the runtime, spaced" "$t"
t=$(tree sideways) && echo '#include "window/main.h"' >> "$t/src/headless/main.cpp"
expect fail "one front end including another" "$t"
t=$(tree sdl) && echo '#include <SDL.h>' >> "$t/src/input/Input.h"
expect fail "the input layer including SDL" "$t"
t=$(tree files) && echo '#include <fstream>' >> "$t/src/study/Study.h"
expect fail "the study including file access" "$t"
t=$(tree console) && echo '#include "files/Files.h"' >> "$t/src/frontend/Front.h"
expect fail "the console including the file writing" "$t"
t=$(tree consolesdl) && echo '#include <SDL.h>' >> "$t/src/frontend/Front.h"
expect fail "the console including SDL" "$t"
t=$(tree stray) && mkdir -p "$t/src/misc" && echo '#include "pc/Pc.h"' > "$t/src/misc/M.h"
expect fail "a folder that is no layer" "$t"

[ "$failures" -eq 0 ]
