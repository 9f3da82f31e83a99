#!/usr/bin/env bash
# Checks the Win32 build of Kolvex.dll: its exports and imports, then the C
# host under Wine in a temporary prefix of its own, first without printers or
# screen, then the core's unit tests and the Windows painters' (gdi/), then
# with whole documents printed, previewed and exported (wine_documents.sh),
# compared with the Linux build's (default: build/).
# Usage: run_wine_tests.sh BUILD_WIN32_DIR [LINUX_BUILD_DIR]
set -euo pipefail

build=${1:?usage: run_wine_tests.sh BUILD_WIN32_DIR [LINUX_BUILD_DIR]}
linux_build=${2:-}
dll=$build/Kolvex.dll
host=$build/tests/win32/kolvex_host_test.exe
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
for f in "$dll" "$host" "$build/tests/win32/kolvex_report_host.exe"; do
  [[ -f $f ]] || { echo "missing $f" >&2; exit 1; }
done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# --- Exports: undecorated, exactly those of the .def, at its ordinals; the
# interface's own 17 at the ordinals it specifies, which hosts loading by ordinal rely on. ---
fixed="1 AbrirCaja
2 PrintRep
3 PreviewRep
4 NewRep
5 AgrItem
6 ItemInfo
7 FindItem
8 ItemCount
9 FindBand
10 InitReport
11 SetPrinter
12 SetPage
13 SetFont
14 ExportRep
15 SetMessageHandler
16 LastError
17 SetCodePage"
def_file=$(cd "$(dirname "$0")/../.." && pwd)/src/lib/Kolvex.def
# Lines of the .def read "  AbrirCaja=AbrirCaja@12 @1".
listed=$(sed -n 's/^[[:space:]]*\([A-Za-z_][A-Za-z0-9_]*\)=[^ ]* *@\([0-9]*\).*$/\2 \1/p' "$def_file" |
  sort -n)
dump=$("$objdump" -p "$dll")
# The name table pairs each name with its slot; slot k holds ordinal base + k.
base=$(sed -n 's/^Export Address Table -- Ordinal Base \([0-9]*\).*/\1/p' <<<"$dump")
actual=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" |
  sed -n 's/^[[:space:]]*\[ *\([0-9]*\)\] \(.*\)$/\1 \2/p' |
  while read -r slot name; do echo "$((slot + ${base:-1})) $name"; done | sort -n)
if [[ -z $actual ]]; then
  fail "no export table found"
elif [[ $actual == "$listed" ]]; then
  echo "ok: the exports are those of Kolvex.def, by name at their ordinals"
else
  fail "exports differ from Kolvex.def:"
  diff <(echo "$listed") <(echo "$actual") || true
fi
missing=$(comm -23 <(sort <<<"$fixed") <(sort <<<"$actual"))
if [[ -z $missing ]]; then
  echo "ok: the 17 exports of the interface at ordinals 1 to 17"
else
  fail "exports missing or at another ordinal:"$'\n'"$missing"
fi

# --- Imports: system DLLs only; no runtime of the compiler may be needed. ---
allowed=" kernel32.dll user32.dll gdi32.dll winspool.drv comdlg32.dll msvcrt.dll advapi32.dll \
shell32.dll ole32.dll oleaut32.dll gdiplus.dll comctl32.dll ntdll.dll "
imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump" | tr 'A-Z' 'a-z' | tr -d '\r')
[[ -n $imports ]] || fail "no import table found"
for name in $imports; do
  if [[ $allowed == *" $name "* ]]; then
    echo "ok: imports $name"
  else
    fail "imports $name, which is not a system DLL"
  fi
done

# The command is built beside the DLL and needs nothing else either.
tool=$build/kolvex.exe
[[ -f $tool ]] || fail "kolvex.exe is not beside Kolvex.dll in $build"
if [[ -f $tool ]]; then
  foreign=
  for name in $("$objdump" -p "$tool" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | tr -d '\r'); do
    [[ $allowed == *" $name "* || $name == kolvex.dll ]] || foreign+=" $name"
  done
  if [[ -z $foreign ]]; then
    echo "ok: kolvex.exe imports only Kolvex.dll and system DLLs"
  else
    fail "kolvex.exe imports DLLs that are not the system's:$foreign"
  fi
fi

# --- The host under Wine, in a prefix made and removed here. ---
work=$(mktemp -d "${TMPDIR:-/tmp}/kolvex-wine.XXXXXX")
export WINEPREFIX=$work/prefix WINEARCH=win32 WINEDEBUG=-all
# No Mono or Gecko installer dialogs, no screen, and no printers: the test's
# own CUPS server would be the only source, and it names none.
export WINEDLLOVERRIDES="mscoree,mshtml="
export CUPS_SERVER=$work/no-cups.sock
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  # Only the wineserver of this prefix is ended.
  timeout 30 wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

cp "$dll" "$host" "$work/"
mkdir -p "$WINEPREFIX"
if ! (cd "$work" && timeout -k 10 240 wineboot --init </dev/null >"$work/wineboot.log" 2>&1); then
  fail "wineboot could not make the prefix"
  cat "$work/wineboot.log"
fi
timeout 120 wineserver -w || true

# kolvex.exe starts where it was built, and where it is installed, from any
# folder: Windows finds Kolvex.dll beside it.
if [[ -f $tool ]]; then
  if (cd "$work" && timeout -k 10 120 wine "$tool" --help </dev/null >"$work/help.txt" 2>&1) &&
    grep -q "uso: kolvex" "$work/help.txt"; then
    echo "ok: kolvex.exe runs from the build tree"
  else
    fail "kolvex.exe does not run from the build tree: $(head -c 300 "$work/help.txt")"
  fi
  if cmake --install "$build" --prefix "$work/installed" >"$work/install.log" 2>&1 &&
    [[ -f $work/installed/bin/kolvex.exe && -f $work/installed/bin/Kolvex.dll ]] &&
    (cd "$work" && timeout -k 10 120 wine "$work/installed/bin/kolvex.exe" --help </dev/null \
      >"$work/help.txt" 2>&1) && grep -q "uso: kolvex" "$work/help.txt"; then
    echo "ok: kolvex.exe and Kolvex.dll install into one folder and run from there"
  else
    fail "kolvex.exe installed: $(ls "$work/installed/bin" 2>&1 | tr '\n' ' ') $(tail -c 300 "$work/install.log")"
  fi
fi

status=0
cp -r "$(dirname "$0")/../fixtures/hostile" "$work/hostile"
(cd "$work" && timeout -k 10 240 wine kolvex_host_test.exe Kolvex.dll hostile </dev/null) \
  >"$work/host.log" || status=$?
cat "$work/host.log"
if [[ $status -ne 0 ]]; then
  [[ $status -eq 124 || $status -eq 137 ]] && echo "the host did not finish in time"
  fail "the host under Wine exited with $status"
fi
# Every hostile file has its line (the host lived to write it); those that
# render put their picture into the PDF.
for f in "$work"/hostile/*.emf "$work"/hostile/*.wmf "$work"/hostile/*.bmp "$work"/hostile/*.ico \
  "$work"/hostile/*.def; do
  name=$(basename "$f")
  line=$(grep -a "^hostile: $name: " "$work/host.log" | tr -d '\r') || true
  if [[ -z $line ]]; then
    fail "no outcome for the hostile file $name"
  elif [[ $line == *": renders" ]]; then
    if pdfimages -list "$work/hostile/out/$name.pdf" 2>/dev/null | grep -q " image "; then
      echo "ok: $name renders"
    else
      fail "$name: the PDF holds no picture"
    fi
  else
    echo "ok: ${line#hostile: }"
  fi
done

# --- Unit tests built for Windows (GoogleTest from its source), under Wine:
# the core's own, and the Windows painters, rasters and conversions on GDI. ---
unit_tests() {  # name, what they test
  local exe=$build/tests/win32/$1.exe
  if [[ ! -f $exe ]]; then
    fail "no $exe: built with GoogleTest's source in /usr/src/googletest"
  elif (cd "$work" && timeout -k 10 600 wine "$exe" --gtest_brief=1 </dev/null) >"$work/$1.log" 2>&1; then
    echo "ok: $2 pass under Wine ($(grep -o '[0-9]* tests\?' "$work/$1.log" | tail -1))"
  else
    cat "$work/$1.log"
    fail "$2 under Wine"
  fi
}
unit_tests kolvex_core_tests "the core's unit tests"
unit_tests kolvex_gdi_tests "the GDI unit tests"

# --- The scratch file of long documents' pages. ---
scratch=$build/tests/win32/kolvex_scratch_file.exe
if [[ -f $scratch ]]; then
  if (cd "$work" && timeout -k 10 120 wine "$scratch" </dev/null) >"$work/scratch.log" 2>&1; then
    grep -a '^ok' "$work/scratch.log" | tr -d '\r'
  else
    cat "$work/scratch.log"
    fail "the scratch file under Wine"
  fi
else
  fail "no $scratch"
fi

# --- Whole documents: printers, a screen and the Linux build's output. ---
documents=0
"$(dirname "$0")/wine_documents.sh" "$build" "$work" $linux_build || documents=$?
[[ $documents -eq 0 ]] || fail "the documents under Wine (see the FAIL lines above)"

if [[ $failures -ne 0 ]]; then
  echo "win32: $failures check(s) failed"
  exit 1
fi
echo "win32: all checks passed"
