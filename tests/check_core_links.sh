#!/usr/bin/env bash
# Fails when the binary needs a shared library beyond the C and C++ runtimes,
# zlib and the threads library: the core must not reach the system.
set -euo pipefail
allowed='^(libstdc\+\+|libm|libgcc_s|libc|libz|libpthread|ld-linux[-a-z0-9_]*|libasan|libubsan|libtsan)\.so'
status=0
while read -r needed; do
  if [[ ! $needed =~ $allowed ]]; then
    echo "the core links $needed"
    status=1
  fi
done < <(objdump -p "$1" | awk '$1 == "NEEDED" { print $2 }')
exit $status
