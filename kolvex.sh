#!/usr/bin/env bash
# Sets up, builds and tests Kolvex on Debian 12.
#   ./kolvex.sh demo    install, build, render the example receipt to out/
#   ./kolvex.sh test    install, build both targets, run every test
#   ./kolvex.sh fuzz [SECONDS [TARGET...]]   build the fuzz targets (clang), run each SECONDS (30)
#   ./kolvex.sh setup | build | bench
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD
JOBS=${JOBS:-$(( $(nproc) > 8 ? 8 : $(nproc) ))}

PACKAGES=(
  build-essential cmake pkg-config git ca-certificates
  libgtest-dev libgmock-dev libbenchmark-dev
  libcups2-dev cups cups-client cups-bsd printer-driver-cups-pdf
  libcairo2-dev libpango1.0-dev libgdk-pixbuf-2.0-dev libgtk-3-dev librsvg2-dev libwmf-dev libemf2svg-dev
  fonts-liberation2 fontconfig locales
  nlohmann-json3-dev libxlsxwriter-dev zlib1g-dev libdeflate-dev python3-reportlab libqrencode-dev qrencode qpdf
  zint zbar-tools poppler-utils xvfb xauth xdotool imagemagick python3 python3-openpyxl unzip chromium
  clang clang-format libclang-rt-14-dev
  g++-mingw-w64-i686-posix libz-mingw-w64-dev wine wine32:i386 libcups2:i386
)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

setup() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "== installing: ${missing[*]}"
    dpkg --print-foreign-architectures | grep -q i386 || as_root dpkg --add-architecture i386
    as_root apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

configure_build() {  # dir, extra cmake args...
  local dir=$1; shift
  # Warnings are errors here and in CI; a packager's newer compiler builds without.
  cmake -S "$ROOT" -B "$dir" -DKOLVEX_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

build() {
  configure_build build
  configure_build build-win32 -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" -DKOLVEX_BENCH=OFF -DCMAKE_BUILD_TYPE=Release
}

# The fuzz targets need clang's libFuzzer; only they are built there.
build_fuzz() {
  CC=clang CXX=clang++ cmake -S "$ROOT" -B build-fuzz -DKOLVEX_FUZZ=ON -DKOLVEX_TESTS=OFF \
    -DKOLVEX_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build-fuzz -j "$JOBS" --target fuzz_targets
}

run_fuzz() {  # seconds, targets...
  local seconds=${1:-30}
  shift || true
  build_fuzz || return 1
  tests/fuzz/run_fuzzers.sh "$ROOT/build-fuzz" "$seconds" "$@"
}

run_tests() {
  local failed=0
  echo "== layers"
  .ci/check_layers.sh || failed=1
  echo "== format"
  .ci/check_format.sh || failed=1
  echo "== unit and integration tests"
  (cd build && ctest --output-on-failure -j "$JOBS" --timeout 600) || failed=1
  echo "== sanitizer run"
  configure_build build-asan -DKOLVEX_SANITIZE=ON -DKOLVEX_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
     LSAN_OPTIONS=suppressions=$ROOT/tests/lsan.supp:print_suppressions=0 \
     ctest --output-on-failure -j "$JOBS" --timeout 900) || failed=1
  echo "== thread sanitizer: the tests that start workers"
  cmake -S "$ROOT" -B build-tsan -DKOLVEX_WERROR=ON -DKOLVEX_TSAN=ON -DKOLVEX_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build build-tsan -j "$JOBS" --target kolvex_core_tests kolvex_unit_tests kolvex_gtk_tests
  # Why these options and no more: tests/tsan.supp.
  local tsan=(env G_SLICE=always-malloc
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$ROOT/tests/tsan.supp)
  "${tsan[@]}" build-tsan/tests/kolvex_core_tests --gtest_filter='PreviewDocument*:PageSpool*' || failed=1
  "${tsan[@]}" build-tsan/tests/kolvex_unit_tests --gtest_filter='PrintProgress*:*Cancel*:PreviewSession*:PngPageWriters*' || failed=1
  # The preview window on a virtual screen: pages made on the document's
  # thread while GTK's paints them, the window closed in mid-run.
  "${tsan[@]}" build-tsan/tests/kolvex_gtk_tests || failed=1
  echo "== fuzz targets, a short run of each"
  run_fuzz 30 || failed=1
  echo "== Win32 DLL under Wine"
  if [ -x tests/win32/run_wine_tests.sh ]; then
    tests/win32/run_wine_tests.sh "$ROOT/build-win32" || failed=1
  else
    echo "no Wine tests yet"; failed=1
  fi
  return $failed
}

demo() {
  mkdir -p out
  local kolvex=build/tools/kolvex/kolvex
  "$kolvex" check examples/ticket.def
  if "$kolvex" render --help >/dev/null 2>&1; then
    "$kolvex" render examples/ticket.def --data examples/ticket.json -o out/ticket.pdf
    "$kolvex" render examples/ticket.def --data examples/ticket.json -o out/ticket.png
    ls -l out/ticket.*
  fi
}

case "${1:-}" in
  setup) setup ;;
  build) setup; build ;;
  test) setup; build; run_tests ;;
  demo) setup; configure_build build; demo ;;
  fuzz) setup; shift; run_fuzz "$@" ;;
  bench) setup; configure_build build; for b in build/bench/kolvex_bench_*; do "$b"; done ;;
  *) sed -n '2,6p' "$0"; exit 2 ;;
esac
