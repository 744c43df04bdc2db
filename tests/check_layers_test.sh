#!/usr/bin/env bash
# The layer check itself: it passes on the sources with the build's
# layers.txt, and it fails on small trees that each break one rule.
# Usage: check_layers_test.sh CHECKER SOURCES LAYERS_FILE
set -u
checker=$1
sources=$2
layers=$3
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
  mkdir -p "$dir/build/release"
  cat > "$dir/build/release/layers.txt" << 'EOF2'
# NAME HOST USES...
pc any
runtime pc pc
screen pc runtime
input pc screen
study pc input
frontend portable study
files any frontend
signals any
headless any frontend files signals
window any frontend signals
EOF2
  echo "$dir"
}

expect pass "the sources" "$sources" "$layers"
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
# The layers come from the build: what a layer may include is what it links.
t=$(tree unlinked) && echo '#include "files/Files.h"' >> "$t/src/window/main.cpp"
expect fail "a front end including a layer it does not use" "$t"
t=$(tree linked) && echo '#include "files/Files.h"' >> "$t/src/window/main.cpp" &&
  sed -i 's/^window any frontend signals$/window any frontend files signals/' "$t/build/release/layers.txt"
expect pass "the same include once the layer uses it" "$t"
t=$(tree unbuilt) && rm "$t/build/release/layers.txt"
expect fail "a tree whose build wrote no layers file" "$t"
t=$(tree portable) && sed -i 's/^frontend portable study$/frontend any study/' "$t/build/release/layers.txt" &&
  echo '#include <SDL.h>' >> "$t/src/frontend/Front.h"
expect pass "SDL in a layer its build lets include any header" "$t"

[ "$failures" -eq 0 ]
