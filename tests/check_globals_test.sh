#!/usr/bin/env bash
# The global-state check itself: it passes on the sources, and it fails on
# small trees that each hide one mutable global.
set -u
checker=$1
sources=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=support/check-expect.sh
source "$(dirname "$0")/support/check-expect.sh"

# A tree with each layer's record, constants and declarations that are fine.
tree() {
  local dir=$work/$1
  rm -rf "$dir"
  mkdir -p "$dir"/src/{runtime,screen,input,study,pc}
  local layer record
  for layer in runtime screen input study; do
    record="${layer^}State"
    cat > "$dir/src/$layer/$record.h" <<END
struct $record { int x = 0; };
extern $record ${layer}State;
inline constexpr int& ${layer}X = ${layer}State.x;
void reset$record();
END
    echo "$record ${layer}State;" > "$dir/src/$layer/$record.cpp"
  done
  echo '[[noreturn]] void raiseError(unsigned short errorNumber);' >> "$dir/src/runtime/RuntimeState.h"
  cat > "$dir/src/screen/Screen.cpp" <<'END'
namespace {
constexpr int rowBytes = 80;
const char* const names[] = {"a", "b"};
}  // namespace
extern const int table[4];
int pixelAt(int column, int row);
Working operator+(const Working& a, const Working& b);
void f() {
  static constexpr int partner[] = {2, 3};
  static const Working one(1);
  int local = 0;
}
END
  echo 'int counter;' > "$dir/src/pc/Pc.cpp"
  echo "$dir"
}

expect pass "the sources" "$sources"
expect pass "a tree of constants, declarations and the layers' records" "$(tree clean)"
t=$(tree global) && echo 'TextScreen textScreen;' >> "$t/src/screen/Screen.cpp"
expect fail "a record at namespace scope" "$t"
t=$(tree initialised) && echo 'uint32_t randomSeed = 0xFFFFFFFFu;' >> "$t/src/runtime/RuntimeState.cpp"
expect fail "an initialised variable beside the runtime's record" "$t"
t=$(tree second) && echo 'ScreenState spareScreen;' >> "$t/src/screen/ScreenState.cpp"
expect fail "a second record of a layer, beside its one" "$t"
t=$(tree elsewhere) && echo 'StudyState studyState;' >> "$t/src/runtime/RuntimeState.cpp"
expect fail "a layer's record defined in another layer" "$t"
t=$(tree braces) && echo 'std::atomic<uint16_t> pendingError{0};' >> "$t/src/input/In.cpp"
expect fail "a variable initialised with braces" "$t"
t=$(tree declared) && echo 'extern bool fastCoprocessor;' >> "$t/src/study/Study.h"
expect fail "an extern declaration of a variable" "$t"
t=$(tree pointer) && printf 'const ExtendedArithmetic* arithmetic =\n    nullptr;\n' >> "$t/src/runtime/W.cpp"
expect fail "a pointer to const, over two lines" "$t"
t=$(tree local) && printf 'void g() {\n  static bool ready = false;\n}\n' >> "$t/src/screen/Screen.cpp"
expect fail "a static inside a function" "$t"

[ "$failures" -eq 0 ]
