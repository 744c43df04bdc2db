#!/usr/bin/env bash
# Fails when the program's own layers (src/runtime, screen, input, study)
# hold a mutable global other than each layer's one record (RuntimeState
# runtimeState in src/runtime/RuntimeState.h, ScreenState screenState in
# src/screen/ScreenState.h, and so on): a variable at namespace scope or a
# static inside a function that is neither const nor constexpr, or an extern
# declaration of one. The virtual PC and the front ends keep their own state
# and are not looked at.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

layers=(runtime screen input study)
allowed=
for layer in "${layers[@]}"; do
  record="${layer^}State"
  allowed+="${allowed:+|}^src/$layer/$record\\.(cpp:[0-9]+:|h:[0-9]+:extern )$record ${layer}State;\$"
done
keywords='(const|constexpr|consteval|using|typedef|return|struct|class|enum|union|template|friend|namespace|public|private|protected|case|default|goto|break|continue|delete|throw)'
status=0
files=$(find "${layers[@]/#/src/}" -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort)
[ -n "$files" ] || { echo "check-globals: no sources found"; exit 1; }
# shellcheck disable=SC2086
found=$(
  {
    # Namespace scope: Google style starts these in column 0.
    grep -nE '^(extern |static |inline |thread_local )*[A-Za-z_][A-Za-z0-9_:<>, ]*[ *&]+[A-Za-z_][A-Za-z0-9_]*(\[[^]]*\])*(( *=[^(]*| *\{[^}]*\})?;| =)$' $files |
      grep -vE "^[^:]+:[0-9]+:((extern|static|inline) )*$keywords\b" || true
    # A pointer to const is itself a variable.
    grep -nE '^((extern|static|inline) )*const [A-Za-z0-9_:<>, ]*\* *[A-Za-z_][A-Za-z0-9_]*(( *=[^(]*| *\{[^}]*\})?;| =)$' $files || true
    # Statics inside functions.
    grep -nE '^ +static ' $files | grep -vE '^[^:]+:[0-9]+: +static (inline )?(const|constexpr)\b' |
      grep -vE '\) *(const *)?(\{|;|->)' || true
  } | grep -vE "$allowed" || true
)
if [ -n "$found" ]; then
  echo "check-globals: mutable globals beside the layers' records (src/<layer>/<Layer>State.h):"
  echo "$found"
  status=1
else
  echo "check-globals: each of the program's layers keeps its state in its one record"
fi
exit "$status"
