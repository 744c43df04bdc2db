#!/usr/bin/env bash
# Fails when the program's own layers (src/runtime, screen, input, study)
# hold a mutable global other than the one program state record: a variable
# at namespace scope or a static inside a function that is neither const nor
# constexpr, or an extern declaration of one. The virtual PC and the front
# ends keep their own state and are not looked at.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

allowed='^src/runtime/ProgramState\.(cpp:[0-9]+:|h:[0-9]+:extern )ProgramState programState;$'
keywords='(const|constexpr|consteval|using|typedef|return|struct|class|enum|union|template|friend|namespace|public|private|protected|case|default|goto|break|continue|delete|throw)'
status=0
files=$(find src/runtime src/screen src/input src/study -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort)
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
  echo "check-globals: mutable globals outside the program state (src/runtime/ProgramState.h):"
  echo "$found"
  status=1
else
  echo "check-globals: the program's layers keep their state in programState alone"
fi
exit "$status"
