#!/usr/bin/env bash
# Fails when a file of a lower layer includes a header of a higher one, or
# when a front end includes another front end. The layers, bottom first:
#   pc < runtime < screen < input < study < frontend | signals < files < headless | window | web | term
# signals (the native front ends' stop signals) sits beside frontend: neither
# includes the other. files (files written whole or not at all) is native
# file access above the portable frontend, whose Result it gives back.
# The program's own layers (runtime to study) reach the host only through
# the virtual PC, so they include neither SDL, the browser nor file access;
# what every front end shares (frontend) belongs to no platform, so it
# includes neither SDL nor the browser.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

layer_of() {
  case $1 in
    pc) echo 0 ;;
    runtime) echo 1 ;;
    screen) echo 2 ;;
    input) echo 3 ;;
    study) echo 4 ;;
    frontend | signals) echo 5 ;;
    files) echo 6 ;;
    headless | window | web | term) echo 7 ;;
    *) echo -1 ;;
  esac
}

status=0
checked=0
while IFS= read -r file; do
  from=${file#src/}
  from=${from%%/*}
  from_level=$(layer_of "$from")
  if [ "$from_level" -lt 0 ]; then
    echo "$file: src/$from/ is no known layer"
    status=1
    continue
  fi
  while IFS=: read -r line text; do
    checked=$((checked + 1))
    if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([a-z]+)/ ]]; then
      to=${BASH_REMATCH[1]}
      to_level=$(layer_of "$to")
      if [ "$to_level" -lt 0 ]; then
        echo "$file:$line: includes from src/$to/, which is no known layer"
        status=1
      elif [ "$to_level" -gt "$from_level" ] || { [ "$to_level" -eq "$from_level" ] && [ "$to_level" -ge 5 ] && [ "$to" != "$from" ]; }; then
        echo "$file:$line: $from may not include $to ($text)"
        status=1
      fi
    elif [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(SDL[^>]*|emscripten[^>]*|fstream|filesystem)\> ]] &&
      [ "$from_level" -ge 1 ] && [ "$from_level" -le 4 ]; then
      echo "$file:$line: the program's layers reach the host only through src/pc ($text)"
      status=1
    elif [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(SDL[^>]*|emscripten[^>]*)\> ]] && [ "$from" = frontend ]; then
      echo "$file:$line: what the front ends share belongs to no platform ($text)"
      status=1
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

if [ "$checked" -eq 0 ]; then
  echo "check-layers: no #include lines found under src/"
  exit 1
fi
[ "$status" -eq 0 ] && echo "check-layers: $checked includes, each looks down"
exit "$status"
