#!/usr/bin/env bash
# Fails on an #include across a forbidden layer edge, on code for one system
# in the portable layers, and on a tool that reaches past the public header.
# The build enforces the same edges (CMakeLists.txt); this names the line.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A sees=(
  [base]="base"
  [engine]="base engine"
  [model]="base engine model"
  [parser]="base engine model parser"
  [render]="base engine render"
  [platform]="base engine render platform"
  [lib]="base engine model parser render platform lib"
)
status=0
complain() { echo "$1"; status=1; }

for layer in "${!sees[@]}"; do
  while IFS=: read -r file line text; do
    target=$(sed -E 's/.*#include "([^"/]+)\/.*/\1/' <<<"$text")
    [[ " ${sees[$layer]} " == *" $target "* ]] ||
      complain "$file:$line: $layer may not include $target/ ($text)"
  done < <(grep -rnE '^\s*#\s*include "[^"/]+/' "src/$layer" --include='*.cpp' --include='*.h' || true)
done

# Each system's folder sees the other's nothing.
for pair in "posix win32" "win32 posix"; do
  set -- $pair
  grep -rnE "^\s*#\s*include \"platform/$2/" "src/platform/$1" --include='*.cpp' --include='*.h' |
    while IFS= read -r hit; do echo "$hit: $1 includes $2"; done | grep . && status=1
done

# The portable layers carry no code for one system.
grep -rnE '^\s*#\s*(if|ifdef|ifndef|elif).*(_WIN32|__linux__|__unix__|_MSC_VER)' \
  src/lib src/engine src/model src/parser && complain "system-specific code in a portable layer"

# The command is a host like any other: the public header and its own files.
grep -rnE '^\s*#\s*include "[^"]*/' tools/ && complain "tools/ includes past include/kolvex.h"

[[ $status -eq 0 ]] && echo "layers: every include is allowed"
exit $status
