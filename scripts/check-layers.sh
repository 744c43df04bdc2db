#!/usr/bin/env bash
# Fails when a file of src/ includes a header of a layer its own layer does
# not use, or a host header its layer may not include. The layers, what each
# uses and which host headers it may include come from the build's
# layers.txt (cmake/Layers.cmake writes it at configure time), the same
# names each layer's library links by, so includes and links keep one rule:
# a layer includes its own headers and those of the layers it uses, and of
# those they use, and no others. HOST pc: neither SDL, the browser's headers
# nor file access (the program reaches its host only through the virtual
# PC); portable: neither SDL nor the browser's; any: no rule.
# Usage: scripts/check-layers.sh [SOURCE_ROOT [LAYERS_FILE]]
# (default: this tree and its build/release/layers.txt)
set -euo pipefail
layers_file=build/release/layers.txt
[ -z "${2:-}" ] || layers_file=$(realpath -m "$2")
cd "${1:-$(dirname "$0")/..}"
if [ ! -f "$layers_file" ]; then
  echo "check-layers: no $layers_file (configure first: cmake --preset dev)"
  exit 1
fi

declare -A host uses
order=()
while read -r name rule used; do
  [[ -z $name || $name == \#* ]] && continue
  host[$name]=$rule
  uses[$name]=$used
  order+=("$name")
done < "$layers_file"
[ ${#order[@]} -gt 0 ] || { echo "check-layers: $layers_file names no layer"; exit 1; }

# What a layer may include: itself and, through what it uses, every layer
# below it on those lines.
declare -A reach
reach_of() {
  local layer=$1 all=" $1 " used
  for used in ${uses[$layer]}; do
    [ -n "${reach[$used]:-}" ] || reach_of "$used"
    all+="${reach[$used]} "
  done
  reach[$layer]=$all
}
for layer in "${order[@]}"; do reach_of "$layer"; done

status=0
checked=0
while IFS= read -r file; do
  from=${file#src/}
  from=${from%%/*}
  if [ -z "${host[$from]:-}" ]; then
    echo "$file: src/$from/ is no layer of $layers_file"
    status=1
    continue
  fi
  while IFS=: read -r line text; do
    checked=$((checked + 1))
    if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([a-z]+)/ ]]; then
      to=${BASH_REMATCH[1]}
      if [ -z "${host[$to]:-}" ]; then
        echo "$file:$line: includes from src/$to/, which is no layer of $layers_file"
        status=1
      elif [[ ${reach[$from]} != *" $to "* ]]; then
        echo "$file:$line: $from may not include $to, a layer it does not use ($text)"
        status=1
      fi
    elif [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(SDL[^>]*|emscripten[^>]*|fstream|filesystem)\> ]] &&
      [ "${host[$from]}" = pc ]; then
      echo "$file:$line: $from reaches the host only through src/pc ($text)"
      status=1
    elif [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(SDL[^>]*|emscripten[^>]*)\> ]] &&
      [ "${host[$from]}" = portable ]; then
      echo "$file:$line: $from belongs to no platform ($text)"
      status=1
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

if [ "$checked" -eq 0 ]; then
  echo "check-layers: no #include lines found under src/"
  exit 1
fi
[ "$status" -eq 0 ] && echo "check-layers: $checked includes, each in a layer its file's layer uses"
exit "$status"
