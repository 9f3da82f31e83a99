#!/bin/sh
# Installs the build into a temporary prefix and builds the example C host
# against the installed files alone: once with pkg-config, once with CMake's
# find_package(Kolvex); runs both and the installed command, and reads the PDFs.
#
#   install_test.sh BUILD_DIR SOURCE_DIR
set -eu
[ $# -eq 2 ] || { echo "usage: $0 BUILD_DIR SOURCE_DIR" >&2; exit 2; }
build=$1
source=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/kolvex-install-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
prefix=$work/prefix

fail() {
  echo "install test: $*" >&2
  exit 1
}

# The receipt's PDF shows the shop and a line of the example data.
check_receipt() {
  text=$(pdftotext "$1" - 2>/dev/null) || fail "$1 is not a PDF"
  case $text in
    *"Panadería La Espiga"*"Café con leche"*) ;;
    *) fail "$1 lacks the receipt's data: $text" ;;
  esac
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }

for f in include/kolvex.h bin/kolvex share/doc/kolvex/README.md \
         share/doc/kolvex/definition-language.md share/doc/kolvex/examples/ticket.json; do
  [ -e "$prefix/$f" ] || fail "$f was not installed"
done
pc=$(find "$prefix" -name kolvex.pc | head -n 1)
[ -n "$pc" ] || fail "kolvex.pc was not installed"
config=$(find "$prefix" -name KolvexConfig.cmake | head -n 1)
[ -n "$config" ] || fail "KolvexConfig.cmake was not installed"

# pkg-config: nothing of the source or build tree on the command line.
export PKG_CONFIG_PATH="$(dirname "$pc")"
flags=$(pkg-config --cflags --libs kolvex) || fail "pkg-config does not know kolvex"
case $flags in
  *"$source"*|*"$build"*) fail "kolvex.pc points outside the prefix: $flags" ;;
esac
libdir=$(pkg-config --variable=libdir kolvex)
cc -std=c99 -Wall -Werror -o "$work/host" "$source/examples/host.c" $flags -Wl,-rpath,"$libdir" ||
  fail "the host does not build with pkg-config's flags: $flags"
(cd "$work" && ./host "$source/examples/ticket.def" pkgconfig.pdf >/dev/null) || fail "the host failed"
check_receipt "$work/pkgconfig.pdf"

# CMake: find_package(Kolvex) gives Kolvex::kolvex.
mkdir "$work/project"
cat >"$work/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(KolvexHost C)
find_package(Kolvex 0.1 REQUIRED)
add_executable(host "$source/examples/host.c")
target_link_libraries(host PRIVATE Kolvex::kolvex)
CMAKE
cmake -S "$work/project" -B "$work/project/build" -DCMAKE_PREFIX_PATH="$prefix" \
  >"$work/cmake.log" 2>&1 || { cat "$work/cmake.log" >&2; fail "find_package(Kolvex) failed"; }
cmake --build "$work/project/build" >"$work/cmake.log" 2>&1 ||
  { cat "$work/cmake.log" >&2; fail "the host does not build with Kolvex::kolvex"; }
(cd "$work" && project/build/host "$source/examples/ticket.def" cmake.pdf >/dev/null) ||
  fail "the CMake-built host failed"
check_receipt "$work/cmake.pdf"

# The installed command finds the installed library.
examples=$prefix/share/doc/kolvex/examples
"$prefix/bin/kolvex" render "$examples/ticket.def" --data "$examples/ticket.json" \
  -o "$work/command.pdf" || fail "the installed kolvex failed"
check_receipt "$work/command.pdf"
# Pictures are decoded by the decoder process installed beside the library
# (which looks for it only there): a metafile renders.
decoder=$(find "$prefix" -path '*/kolvex/kolvex-pictures' -type f | head -n 1)
[ -n "$decoder" ] && [ -x "$decoder" ] || fail "the picture decoder kolvex-pictures was not installed"
cp "$source/tests/fixtures/hostile/wmf-accented-text.wmf" "$work/logo.wmf"
printf "BANDA CAB TITULO ALTO 40\n  CAMPO LOGO IMAGEN AUTOAJUSTE ANCHO 40 ALTO 20\n" >"$work/logo.def"
printf '{"CAB": {"LOGO": "%s"}}' "$work/logo.wmf" >"$work/logo.json"
"$prefix/bin/kolvex" render "$work/logo.def" --data "$work/logo.json" -o "$work/logo.pdf" ||
  fail "the installed kolvex could not draw a picture"
pdfimages -list "$work/logo.pdf" | grep -q " image " || fail "the picture is not in the PDF"
echo "installed, built against and ran: $prefix"
