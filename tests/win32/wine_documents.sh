#!/usr/bin/env bash
# Whole documents through Kolvex.dll under Wine: exported and compared with
# what the Linux build writes for the same input, printed through GDI to a
# private CUPS server, previewed on a private X server and driven there with
# the keyboard, a message box closed by hand, and a hundred prints and
# previews that must leave the process's GDI object count where it was.
# Every server it needs is started here, on loopback, and stopped on exit.
#
# Usage: wine_documents.sh BUILD_WIN32_DIR WORK_DIR [LINUX_BUILD_DIR]
# WINEPREFIX must name a prefix made by wineboot. Prints "ok:", "FAIL:" and
# "skipped:" lines; exits 1 when any check failed.
set -uo pipefail

build=${1:?usage: wine_documents.sh BUILD_WIN32_DIR WORK_DIR [LINUX_BUILD_DIR]}
work=${2:?usage: wine_documents.sh BUILD_WIN32_DIR WORK_DIR [LINUX_BUILD_DIR]}
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
linux_build=${3:-${KOLVEX_LINUX_BUILD:-$repo/build}}
shots=$repo/test-output/wine
docs=$work/docs
# Job titles name the files cups-pdf writes into $HOME/PDF: unique to this run.
tag=KolvexWine$$
pdf_dir=${HOME:-/root}/PDF

failures=0
ok() { echo "ok: $*"; }
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
skip() { echo "skipped: $*"; }
has() { command -v "$1" >/dev/null 2>&1; }

pids=()
cups_dir=
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [[ -n $cups_dir ]] && "$repo/tests/fixtures/cups_server.sh" stop "$cups_dir" 0 >/dev/null 2>&1
  rm -f "$pdf_dir/$tag"*.pdf 2>/dev/null || true
}
trap cleanup EXIT

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Waits up to SECONDS for a file matching the glob; prints its name.
wait_for() {
  local pattern=$1 seconds=$2 i
  for ((i = 0; i < seconds * 10; i++)); do
    for f in $pattern; do
      [[ -s $f ]] && { echo "$f"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

# The Windows host, in the documents directory, never left running.
host() {
  local seconds=$1
  shift
  (cd "$docs" && timeout -k 10 "$seconds" wine kolvex_report_host.exe Kolvex.dll "$@" </dev/null 2>&1)
}

# A Unix path as Wine's Z: drive shows it.
windows_path() { local p=$1; echo "Z:${p//\//\\}"; }

# --- The documents, their data and their pictures. ---
mkdir -p "$docs" "$shots"
cp "$build/Kolvex.dll" "$build/tests/win32/kolvex_report_host.exe" "$build/tests/win32/kolvex_kvx_pdf.exe" "$docs/"
cp "$here"/fixtures/* "$repo/examples/ticket.def" "$docs/"
python3 "$here/make_pictures.py" "$docs"
(cd "$docs" && convert -size 24x24 xc:'#0000ff' BMP3:blue.bmp && convert -size 24x24 xc:'#ff0000' red.jpg &&
  convert -size 16x16 xc:'#00ff00' green.ico &&
  convert -size 40x16 xc:'#ff0000' -fill '#0000ff' -draw 'rectangle 5,3 30,12' BMP3:logo.bmp) ||
  fail "ImageMagick could not make the pictures"

# Wine's own fonts know no Arial, Courier New or Times New Roman: the
# metric-compatible Liberation fonts stand in, as fontconfig has them on
# Linux. Unmanaged windows: without a window manager Wine would wait two
# seconds for one at every window that closes. Fixed-length date and time
# formats: under the U.S. ones "12/23/2026 10:03 AM" outgrows the receipt's
# 40 mm date field from ten o'clock on and wraps, so the pages would depend
# on the hour the test runs at.
cat >"$work/wine-settings.reg" <<'EOF'
REGEDIT4

[HKEY_CURRENT_USER\Control Panel\International]
"sShortDate"="dd/MM/yyyy"
"sTimeFormat"="HH:mm:ss"
"sShortTime"="HH:mm"
"iTime"="1"

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Arial"="Liberation Sans"
"Courier New"="Liberation Mono"
"Times New Roman"="Liberation Serif"

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"
EOF
timeout -k 10 120 wine regedit /S "$(windows_path "$work/wine-settings.reg")" </dev/null >/dev/null 2>&1 ||
  fail "the Wine settings could not be written"
timeout 60 wineserver -w || true

# --- Exports: html and kvx as on every system, png through GDI+, xlsx by our own writer. ---
declare -A pages=([ticket]=1 [factura]=3 [imagenes]=1)
for doc in ticket factura imagenes; do
  for kind in html kvx png xlsx; do
    out=$(host 120 export "$doc.def" "$doc.data" "w-$doc.$kind" "$kind" "$tag $doc")
    if [[ $out == *"pages: ${pages[$doc]}"* && $out != *"message:"* ]]; then
      ok "ExportRep writes $doc as $kind (${pages[$doc]} pages)"
    else
      fail "ExportRep of $doc as $kind: $out"
    fi
  done
done
# PDF from the library's own writer, with the faces GDI draws: a file that
# qpdf finds sound, every font embedded, the invoice's page as the PNG shows it.
for doc in ticket factura imagenes; do
  out=$(host 120 export "$doc.def" "$doc.data" "w-$doc.pdf" pdf "$tag $doc")
  pdf=$docs/w-$doc.pdf
  if [[ $out == *"pages: ${pages[$doc]}"* && $out != *"message:"* ]] &&
    grep -Eq "^Pages: +${pages[$doc]}\$" <(pdfinfo "$pdf" 2>&1) &&
    qpdf --check "$pdf" >/dev/null 2>&1; then
    ok "ExportRep writes $doc as a sound pdf (${pages[$doc]} pages)"
  else
    fail "ExportRep of $doc as pdf: $out $(qpdf --check "$pdf" 2>&1 | tail -3)"
  fi
done
cp "$docs/w-factura.pdf" "$docs/w-imagenes.pdf" "$shots/" 2>/dev/null

# The spooler, the dialogs and the preview's controls come in with the calls
# that need them, never with the library: a PDF export of a report that
# names its paper loads none of them; a printer list brings the spooler in
# (and Wine's spooler comctl32 with it).
out=$(host 120 modules factura.def factura.data w-modules.pdf)
if [[ $out == *"after load: winspool.drv:no comdlg32.dll:no comctl32.dll:no"* &&
  $out == *"after pdf: winspool.drv:no comdlg32.dll:no comctl32.dll:no (pages: 3)"* &&
  $out == *"after printer list: winspool.drv:yes "* && $out != *"message:"* ]]; then
  ok "winspool.drv, comdlg32 and comctl32 load on first need ($(grep -a '^after pdf' <<<"$out" | tr -d '\r'))"
else
  fail "system DLLs loaded before they are needed: $out"
fi
# Without the spooler at all the PDF is still made, and the printer list
# says what is missing instead of the host going down.
out=$(WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winspool.drv=d" host 120 modules factura.def factura.data \
  w-nospooler.pdf)
if [[ $out == *"after pdf: winspool.drv:no comdlg32.dll:no comctl32.dll:no (pages: 3)"* &&
  $out == *"printer list: ERROR: No se puede cargar el servicio de impresion (winspool.drv)"* &&
  $out != *"message:"* ]] && qpdf --check "$docs/w-nospooler.pdf" >/dev/null 2>&1; then
  ok "without winspool.drv a PDF is made and the printer list names what is missing"
else
  fail "without winspool.drv: $out"
fi
fonts=$(pdffonts "$docs/w-factura.pdf" 2>&1 | tail -n +3)
if [[ -n $fonts ]] && ! grep -vq "CID TrueType .* yes yes yes" <<<"$fonts"; then
  ok "the invoice's fonts are embedded as subsets: $(awk '{printf "%s ", $1}' <<<"$fonts")"
else
  fail "the invoice's fonts: $fonts"
fi
pdftoppm -r 150 -f 1 -l 1 -png "$docs/w-factura.pdf" "$docs/w-factura-pdf" 2>/dev/null
convert "$docs/w-factura.png" -blur 0x1.5 "$docs/blurred-png.png" 2>/dev/null
convert "$docs/w-factura-pdf-1.png" -blur 0x1.5 "$docs/blurred-pdf.png" 2>/dev/null
difference=$(compare -metric AE -fuzz 35% "$docs/blurred-png.png" "$docs/blurred-pdf.png" null: 2>&1)
if [[ $difference =~ ^[0-9]+$ ]] && ((difference < 1241 * 1754 / 200)); then
  ok "the invoice's first PDF page looks like its PNG ($difference pixels differ)"
else
  fail "the invoice's first PDF page differs from its PNG: $difference"
fi

sizes=$(cd "$docs" && identify -format '%f %wx%h\n' w-factura.png w-factura-2.png w-factura-3.png 2>&1)
if [[ $sizes == $'w-factura.png 1241x1754\nw-factura-2.png 1241x1754\nw-factura-3.png 1241x1754' ]]; then
  ok "the invoice's PNG pages are A4 at 150 dpi, one file per page"
else
  fail "PNG pages of the invoice: $sizes"
fi
if has zbarimg; then
  code=$(zbarimg -q --raw "$docs/w-factura-3.png" 2>/dev/null)
  [[ $code == F20240117 ]] && ok "the invoice's Code 128 bars scan as F20240117" ||
    fail "the barcode on the last page scans as '$code'"
else
  skip "zbarimg is missing: the barcode is not scanned"
fi
# The centre of each 15 mm picture field, at 150 dpi, in the PNG and in the PDF.
declare -A colours=([12.5,12.5]="0,0,255" [32.5,12.5]="255,0,0" [52.5,12.5]="0,255,0"
  [72.5,12.5]="255,255,0" [12.5,32.5]="255,0,255")
declare -A formats=([12.5,12.5]=BMP [32.5,12.5]=JPEG [52.5,12.5]=ICO [72.5,12.5]=WMF [12.5,32.5]=EMF)
pdftoppm -r 150 -png "$docs/w-imagenes.pdf" "$docs/w-imagenes-pdf" 2>/dev/null
for image in w-imagenes.png w-imagenes-pdf-1.png; do
  where=PNG
  [[ $image == *pdf* ]] && where=PDF
  for at in "${!colours[@]}"; do
    x=$(python3 -c "print(round(${at%,*} * 150 / 25.4))")
    y=$(python3 -c "print(round(${at#*,} * 150 / 25.4))")
    pixel=$(convert "$docs/$image" -format "%[fx:int(255*p{$x,$y}.r)],%[fx:int(255*p{$x,$y}.g)],%[fx:int(255*p{$x,$y}.b)]" info: 2>&1)
    if python3 -c "import sys; a=[int(v) for v in '$pixel'.split(',')]; b=[int(v) for v in '${colours[$at]}'.split(',')]; sys.exit(max(abs(p-q) for p,q in zip(a,b)) > 40)" 2>/dev/null; then
      ok "the ${formats[$at]} picture is drawn in its field of the $where"
    else
      fail "the ${formats[$at]} picture's field in the $where shows $pixel, not ${colours[$at]}"
    fi
  done
done
# The kolvex command of the Windows build, beside the DLL: an example as a
# user renders it from a console, to every format.
tool=$docs/tool
mkdir -p "$tool"
cp "$build/Kolvex.dll" "$build/kolvex.exe" "$repo/examples/factura.def" \
  "$repo/examples/factura.json" "$repo/examples/logo.bmp" "$tool/"
render() { (cd "$tool" && timeout -k 10 120 wine kolvex.exe render "$@" </dev/null 2>&1); }
for kind in pdf xlsx html png kvx; do
  out=$(render factura.def --data factura.json -o "factura.$kind")
  status=$?
  if [[ $status -eq 0 && -s $tool/factura.$kind ]]; then
    ok "kolvex.exe renders the example invoice as $kind"
  else
    fail "kolvex.exe render factura as $kind: status $status: $out"
  fi
done
text=$(pdftotext "$tool/factura.pdf" - 2>/dev/null)
if [[ $(pdfinfo "$tool/factura.pdf" 2>/dev/null) =~ Pages:\ +3 && $text == *"Página 1 de 3"* ]]; then
  ok "its PDF has the invoice's 3 pages, \"Página 1 de 3\" on the first"
else
  fail "the invoice rendered by kolvex.exe: $(head -c 300 <<<"$text")"
fi
# Every label's barcode scans from the PNG that GDI draws, at the default
# 150 dpi and at a thermal head's 203.
if has zbarimg; then
  cp "$repo/examples/etiquetas.def" "$repo/examples/etiquetas.json" "$tool/"
  expected=$(grep -o '"CODIGO": "[0-9]*"' "$tool/etiquetas.json" | sed 's/.*"\([0-9]*\)"/EAN-13:\1/' | sort)
  for dpi in 150 203; do
    out=$(render etiquetas.def --data etiquetas.json -o "labels-$dpi.png" --dpi "$dpi")
    scanned=$(zbarimg -q "$tool/labels-$dpi.png" 2>/dev/null | sort)
    if [[ -n $expected && $scanned == "$expected" ]]; then
      ok "all $(wc -l <<<"$expected") label barcodes scan from kolvex.exe's $dpi-dpi PNG"
    else
      fail "label barcodes at $dpi dpi under Wine: $out; scanned: $(diff <(echo "$expected") <(echo "$scanned") | head -5)"
    fi
  done
else
  skip "zbarimg is missing: the labels' barcodes are not scanned"
fi
out=$(render factura.def --data missing.json -o missing.pdf)
status=$?
[[ $status -eq 1 && $out == *"missing.json"* && ! -e $tool/missing.pdf ]] && ok "kolvex.exe names the missing data file (status 1) and writes nothing" ||
  fail "kolvex.exe with missing data: status $status: $out"

# A receipt of 3,000 lines on a continuous roll: 15 m of paper, taller than
# any bitmap GDI makes, is one PNG drawn a strip at a time.
cp "$repo/examples/ticket_rollo.def" "$docs/"
{
  for ((i = 1; i <= 3000; i++)); do echo "LINEA|ARTICULO|Articulo $i"; echo "LINEA|IMPORTE|1.00"; done
  echo "TOTALES|TOTAL|Total: 3000.00"
  echo "FACTURA|QR|https://example.org/factura/3000"
} >"$docs/rollo.data"
out=$(host 300 export ticket_rollo.def rollo.data w-rollo.png png "$tag rollo")
shape=$(python3 - "$docs/w-rollo.png" <<'END'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
at, pixels, size = 8, bytearray(), None
while at < len(data):
    length, kind = struct.unpack(">I4s", data[at:at + 8])
    body = data[at + 8:at + 8 + length]
    assert zlib.crc32(kind + body) == struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0]
    if kind == b"IHDR":
        size = struct.unpack(">II", body[:8])
    if kind == b"IDAT":
        pixels += body
    at += 12 + length
rows = zlib.decompress(bytes(pixels))
print(f"{size[0]}x{size[1]}", "whole" if len(rows) == size[1] * (size[0] * 3 + 1) else "cut")
END
)
if [[ $out == *"pages: 1"* && $out != *"message:"* && $shape =~ ^473x([0-9]+)\ whole$ ]] &&
  ((BASH_REMATCH[1] > 32767)); then
  ok "the 3,000-line roll is one PNG of $shape"
else
  fail "the 3,000-line roll as PNG: $out $shape"
fi

metafiles=$(grep -o 'data:image/png' "$docs/w-imagenes.html" | wc -l)
[[ $metafiles -eq 2 ]] && ok "the HTML shows both metafiles, drawn into PNG" ||
  fail "the HTML embeds $metafiles PNG pictures for two metafiles"

# --- The same documents from the Linux build: the same content. ---
if [[ -f $linux_build/libkolvex.so ]] && has cc && has g++; then
  if cc -std=c11 -Wall -Wextra -Werror -I"$repo/include" -o "$work/report_host" "$here/report_host.c" -ldl &&
    g++ -std=c++20 -O1 -Wall -Wextra -Werror -I"$repo/src" -o "$work/kvx_dump" "$here/kvx_dump.cpp" \
      "$repo"/src/engine/SavedReport*.cpp "$repo"/src/engine/RegularFile.cpp \
        "$repo"/src/base/OutputFile.cpp; then
    for doc in ticket factura imagenes; do
      for kind in html kvx pdf; do
        (cd "$docs" && env -u DISPLAY -u LC_ALL LC_TIME=C "$work/report_host" "$linux_build/libkolvex.so" export \
          "$doc.def" "$doc.data" "l-$doc.$kind" "$kind" "$tag $doc" >/dev/null 2>&1) ||
          fail "the Linux build could not export $doc as $kind"
      done
      "$work/kvx_dump" "$docs/l-$doc.kvx" >"$docs/l-$doc.dump" 2>&1
      "$work/kvx_dump" "$docs/w-$doc.kvx" >"$docs/w-$doc.dump" 2>&1
      if diff=$(python3 "$here/compare_reports.py" kvx "$docs/l-$doc.dump" "$docs/w-$doc.dump"); then
        ok "$doc.kvx holds what the Linux build's holds (places within 0.1 mm)"
      else
        fail "$doc.kvx differs from the Linux build's:"$'\n'"$diff"
      fi
      if diff=$(python3 "$here/compare_reports.py" html "$docs/l-$doc.html" "$docs/w-$doc.html"); then
        ok "$doc.html shows the texts and pictures of the Linux build's"
      else
        fail "$doc.html differs from the Linux build's:"$'\n'"$diff"
      fi
      # One saved report and one set of font files: both builds' PDF writers
      # write the same objects; only the glyphs' own advances may differ.
      if [[ -x $linux_build/tests/kolvex_kvx_pdf ]]; then
        "$linux_build/tests/kolvex_kvx_pdf" "$docs/l-$doc.kvx" "$docs/ls-$doc.pdf" >/dev/null 2>&1
        (cd "$docs" && timeout -k 10 120 wine kolvex_kvx_pdf.exe "l-$doc.kvx" "ws-$doc.pdf" </dev/null >/dev/null 2>&1)
        qpdf --qdf --object-streams=disable "$docs/ls-$doc.pdf" "$docs/ls-$doc.qdf" 2>/dev/null
        qpdf --qdf --object-streams=disable "$docs/ws-$doc.pdf" "$docs/ws-$doc.qdf" 2>/dev/null
        if diff=$(python3 "$here/compare_reports.py" pdf "$docs/ls-$doc.qdf" "$docs/ws-$doc.qdf" 2>&1); then
          ok "both builds write $doc's saved report as the same PDF (glyphs within 0.1 mm)"
        else
          fail "the builds write $doc's saved report as different PDFs:"$'\n'"$diff"
        fi
      else
        fail "no $linux_build/tests/kolvex_kvx_pdf to write the Linux build's PDF"
      fi
      pdftotext -raw "$docs/l-$doc.pdf" "$docs/l-$doc.txt" 2>/dev/null
      pdftotext -raw "$docs/w-$doc.pdf" "$docs/w-$doc.txt" 2>/dev/null
      if diff=$(python3 "$here/compare_reports.py" text "$docs/l-$doc.txt" "$docs/w-$doc.txt"); then
        ok "$doc.pdf reads as the Linux build's pdf, word for word"
      else
        fail "$doc.pdf reads otherwise than the Linux build's:"$'\n'"$diff"
      fi
    done
  else
    fail "the Linux host or the saved-report dump did not build"
  fi
else
  skip "no Linux build at $linux_build (or no compiler): outputs not compared"
fi

# --- Over-long values laid out with GDI's metrics and drawn by GDI: every
# word whole, no ink outside a field's box nor below the lines that fit it.
# The picture is kept beside the one the earlier line breaking drew. ---
overlong=$repo/test-output/overlong
mkdir -p "$overlong"
cp "$repo"/tests/fixtures/overlong/importes.* "$docs/"
png_out=$(host 120 export importes.def importes.data w-importes.png png "$tag importes")
kvx_out=$(host 120 export importes.def importes.data w-importes.kvx kvx "$tag importes")
cp "$docs/w-importes.png" "$overlong/gdi-after.png" 2>/dev/null
cp "$repo/tests/fixtures/overlong/gdi-before.png" "$overlong/"
if [[ ! -x $work/kvx_dump ]]; then
  skip "no saved-report dump: the over-long amounts are not checked"
elif [[ $png_out == *"pages: 1"* && $kvx_out == *"pages: 1"* ]] &&
  "$work/kvx_dump" "$docs/w-importes.kvx" >"$docs/w-importes.dump" 2>&1 &&
  checked=$(python3 "$here/check_text_boxes.py" "$docs/w-importes.dump" "$docs/w-importes.png" 150); then
  ok "GDI keeps over-long amounts whole and inside their fields ($checked)"
else
  fail "over-long amounts through GDI: $png_out $kvx_out ${checked:-}"
fi

# --- ESC/POS for a receipt printer: the DLL's stream is the Linux build's. ---
out=$(host 120 export termica.def termica.data w-termica.escpos escpos "$tag termica")
head=$(head -c 2 "$docs/w-termica.escpos" 2>/dev/null | od -An -tx1 | tr -d ' \n')
tail=$(tail -c 4 "$docs/w-termica.escpos" 2>/dev/null | od -An -tx1 | tr -d ' \n')
if [[ $out == *"pages: 1"* && $out != *"message:"* && $head == 1b40 && $tail == 1d564200 ]]; then
  ok "ExportRep writes the receipt printer's page as ESC/POS (ESC @ ... GS V)"
else
  fail "ExportRep of termica as escpos: $out (starts $head, ends $tail)"
fi
if [[ -x $work/report_host && -f $linux_build/libkolvex.so ]]; then
  (cd "$docs" && env -u DISPLAY "$work/report_host" "$linux_build/libkolvex.so" export \
    termica.def termica.data l-termica.escpos escpos "$tag termica" >/dev/null 2>&1) ||
    fail "the Linux build could not export termica as escpos"
  if cmp -s "$docs/l-termica.escpos" "$docs/w-termica.escpos"; then
    ok "the ESC/POS stream is the Linux build's, byte for byte ($(wc -c <"$docs/w-termica.escpos") bytes)"
  else
    fail "the ESC/POS stream differs from the Linux build's: $(cmp "$docs/l-termica.escpos" "$docs/w-termica.escpos" 2>&1)"
  fi
fi

# --- Spreadsheets: read back through openpyxl (the system's Python carries it). ---
xlsx_python=python3
[[ -x /usr/bin/python3 ]] && xlsx_python=/usr/bin/python3
# Prints each cell as ROW TAB COLUMN TAB TEXT, then the title; fails on a
# sheet not named "Reporte" or a cell that is not text in text format.
sheet_cells() {
  "$xlsx_python" - "$1" <<'EOF'
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
assert len(book.worksheets) == 1 and sheet.title == "Reporte", sheet.title
for row in sheet.iter_rows():
    for c in row:
        if c.value is not None:
            assert c.data_type == "s" and c.number_format == "@", (c.coordinate, c.value)
            print(f"{c.row}\t{c.column}\t{c.value}")
print(f"title\t{book.properties.title}")
EOF
}
if "$xlsx_python" -c 'import openpyxl' 2>/dev/null; then
  if cells=$(sheet_cells "$docs/w-ticket.xlsx" 2>&1); then
    missing=
    for want in $'\tPanadería La Espiga' $'\tPan de molde' $'\t2.35' $'\tCafé con leche' \
      $'\tZumo de naranja natural' $'\tTotal: 8.50' $'title\t'"$tag ticket"; do
      [[ $cells$'\n' == *"$want"$'\n'* ]] || missing+=" \"${want#*$'\t'}\""
    done
    [[ -z $missing ]] && ok "the receipt's spreadsheet holds its texts as text, and its title" ||
      fail "the receipt's spreadsheet lacks$missing:"$'\n'"$cells"
  else
    fail "the receipt's spreadsheet cannot be read: $cells"
  fi
  if cells=$(sheet_cells "$docs/w-factura.xlsx" 2>&1); then
    lines=$(grep -c $'\tArtículo número [0-9][0-9][0-9]$' <<<"$cells")
    [[ $lines -eq 90 && $cells == *$'\t1976.78\n'* && $cells == *$'\tArtículo número 090\n'* ]] &&
      ok "the invoice's spreadsheet has its 90 lines and the total" ||
      fail "the invoice's spreadsheet has $lines lines: $(head -c 2000 <<<"$cells")"
  else
    fail "the invoice's spreadsheet cannot be read: $cells"
  fi
  # The same cells as the spreadsheet that libxlsxwriter writes on Linux.
  if [[ -x $work/report_host && -f $linux_build/libkolvex.so ]]; then
    for doc in ticket factura imagenes; do
      (cd "$docs" && env -u DISPLAY -u LC_ALL LC_TIME=C "$work/report_host" "$linux_build/libkolvex.so" export \
        "$doc.def" "$doc.data" "l-$doc.xlsx" xlsx "$tag $doc" >/dev/null 2>&1) ||
        fail "the Linux build could not export $doc as xlsx"
      sheet_cells "$docs/l-$doc.xlsx" >"$docs/l-$doc.cells" 2>&1
      sheet_cells "$docs/w-$doc.xlsx" >"$docs/w-$doc.cells" 2>&1
      # Word for word, places included; dates in each system's own format.
      if diff=$(python3 "$here/compare_reports.py" text "$docs/l-$doc.cells" "$docs/w-$doc.cells"); then
        ok "$doc.xlsx holds the cells of the Linux build's"
      else
        fail "$doc.xlsx differs from the Linux build's:"$'\n'"$diff"
      fi
    done
  fi
else
  skip "python3-openpyxl is missing: the spreadsheets are not read"
fi

# --- Printing through GDI to a private CUPS server. ---
printing=0
if [[ $(id -u) -ne 0 ]] || ! has cupsd || [[ ! -x /usr/lib/cups/backend/cups-pdf ]]; then
  skip "printing needs root, cupsd and cups-pdf"
else
  cups_dir=$work/cups
  chmod 0755 "$work"
  raw_port=$(free_port)
  python3 - "$raw_port" "$work/raw" <<'EOF' &
import os, socket, sys
# Keeps the bytes of each job that the raw queue sends, one file per job.
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", int(sys.argv[1])))
server.listen(8)
n = 0
while True:
    connection, _ = server.accept()
    n += 1
    with open(f"{sys.argv[2]}.{n}.part", "wb") as out:
        while chunk := connection.recv(65536):
            out.write(chunk)
    connection.close()
    os.rename(f"{sys.argv[2]}.{n}.part", f"{sys.argv[2]}.{n}")
EOF
  pids+=($!)
  cups_port=$(free_port)
  if server=$("$repo/tests/fixtures/cups_server.sh" start "$cups_dir" "$cups_port" +KolvexA KolvexTERMICA \
    KolvexFACTURAS "KolvexRaw=socket://127.0.0.1:$raw_port" 2>&1); then
    export CUPS_SERVER=127.0.0.1:$cups_port
    printing=1
  else
    fail "the CUPS server did not start: $server"
  fi
fi

# The queue whose page log names the job, once CUPS has done with it.
queue_of() {
  local title=$1 i
  for ((i = 0; i < 300; i++)); do
    local line
    line=$(grep -m1 " $title " "$cups_dir/log/page_log" 2>/dev/null) && { echo "${line%% *}"; return 0; }
    sleep 0.1
  done
  return 1
}

# Prints DEF DATA with the title (and a mask), then checks the queue, the
# pages and their size in points (unless empty), and texts of the PDF that
# cups-pdf made.
check_print() {
  local what=$1 def=$2 data=$3 title=$4 mask=$5 queue=$6 count=$7 size=$8
  shift 8
  local out
  if [[ -n $mask ]]; then
    out=$(host 180 print "$def" "$data" "$title" "$mask")
  else
    out=$(host 180 print "$def" "$data" "$title")
  fi
  [[ $out == *printed* && $out != *"message:"* ]] || { fail "PrintRep of $what: $out"; return; }
  local got
  got=$(queue_of "$title") || { fail "$what never reached CUPS"; return; }
  [[ $got == "$queue" ]] && ok "$what goes to $queue" || fail "$what went to $got, not $queue"
  [[ $queue == KolvexRaw ]] && return
  local pdf
  pdf=$(wait_for "$pdf_dir/$title*.pdf" 60) || { fail "cups-pdf wrote no PDF for $what"; return; }
  sleep 0.5  # written whole before it is read
  local info
  info=$(pdfinfo "$pdf" 2>&1)
  grep -Eq "^Pages: +$count\$" <<<"$info" && ok "$what arrives with $count page(s)" ||
    fail "$what: $(grep Pages <<<"$info")"
  if [[ -n $size ]]; then
    [[ $(grep 'Page size' <<<"$info") == *"$size"* ]] && ok "$what is printed on $size pt paper" ||
      fail "$what: $(grep 'Page size' <<<"$info"), not $size"
  fi
  local text
  text=$(pdftotext "$pdf" - 2>&1)
  for want in "$@"; do
    [[ $text == *"$want"* ]] && ok "$what shows \"$want\"" || fail "$what lacks \"$want\""
  done
}

if ((printing)); then
  # IMPRESORA '*TERMICA*' in the receipt. Wine's PostScript driver takes no
  # paper of the page's own size: the smallest one that holds 80 x 200 mm is
  # its DL envelope, 110 x 220 mm.
  check_print "the receipt" ticket.def ticket.data "${tag}Recibo" "" KolvexTERMICA 1 "312 x 624" \
    "Panadería La Espiga" "Zumo de naranja natural" "Total: 8.50" "Gracias por su compra"
  check_print "the invoice" factura.def factura.data "${tag}Factura" "" KolvexA 3 "595 x 842" \
    "Pagina 1" "Pagina 3" "Artículo número 001" "Artículo número 090" "1976.78" "Gracias por su confianza"
  # The spooler's pages are painted once the run has ended: each has the count.
  if pdf=$(wait_for "$pdf_dir/${tag}Factura*.pdf" 5); then
    missing=
    for p in 1 2 3; do
      page=$(pdftotext -f $p -l $p "$pdf" - 2>&1)
      [[ $page == *"Pagina $p"* && $page == *"de 3"* ]] || missing+=" $p"
    done
    [[ -z $missing ]] && ok "every printed page of the invoice says \"Pagina N de 3\"" ||
      fail "printed pages without \"Pagina N de 3\":$missing"
  fi
  check_print "the invoice for *FACTURAS*" factura.def factura.data "${tag}Mascara" "*FACTURAS*" \
    KolvexFACTURAS 3 "595 x 842"
  check_print "the invoice for a mask that names no printer" factura.def factura.data "${tag}Nada" \
    "*ninguna*" KolvexA 3 "595 x 842"
  before=$(ls "$work"/raw.* 2>/dev/null | wc -l)
  check_print "the invoice for *Raw*" factura.def factura.data "${tag}Crudo" "*Raw*" KolvexRaw 0 ""
  if raw=$(wait_for "$work/raw.$((before + 1))" 60); then
    text=$(gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile=- "$raw" 2>&1)
    missing=
    for want in "Kolvex Comercial" "Distribuciones Núñez S.L." "Pagina 3" "de 3" "Artículo número 090" \
      "1976.78" "Gracias por su confianza"; do
      [[ $text == *"$want"* ]] || missing+=" \"$want\""
    done
    [[ -z $missing ]] && ok "the raw queue got the invoice's own texts" ||
      fail "the raw queue's PostScript lacks$missing"
  else
    fail "nothing reached the raw queue's listener"
  fi
  # TERMICA: a RAW spooler document, which the raw queue passes on untouched.
  before=$(ls "$work"/raw.* 2>/dev/null | wc -l)
  out=$(host 180 print termica.def termica.data "${tag}Termica" "*Raw*")
  if raw=$(wait_for "$work/raw.$((before + 1))" 60) && cmp -s "$raw" "$docs/w-termica.escpos"; then
    ok "the receipt printer's page reached the raw queue as its ESC/POS stream, as a RAW job"
  else
    fail "the RAW job to the raw queue: $out $(cmp "$raw" "$docs/w-termica.escpos" 2>&1)"
  fi
  # TERMICA with a mask that names no printer: the default stands in, and it
  # has a driver, so it gets the GDI drawing (a PDF from cups-pdf), not RAW.
  check_print "the receipt printer's page for a mask that names no printer" termica.def \
    termica.data "${tag}TermicaNada" "*ninguna*" KolvexA 1 ""
fi

# --- The preview window, the message box and the GDI count, on a screen. ---
screen=0
if has Xvfb && has xdotool && has import; then
  # A display that another test takes between the look and the start is left for the next one.
  for ((display = 90; display < 200 && !screen; display++)); do
    [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]] && continue
    Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    for ((i = 0; i < 100; i++)); do
      [[ -S /tmp/.X11-unix/X$display ]] && kill -0 "$xvfb" 2>/dev/null && break
      kill -0 "$xvfb" 2>/dev/null || break
      sleep 0.1
    done
    if [[ -S /tmp/.X11-unix/X$display ]] && kill -0 "$xvfb" 2>/dev/null; then
      pids+=("$xvfb")
      export DISPLAY=:$display
      screen=1
    else
      kill "$xvfb" 2>/dev/null || true
    fi
  done
  ((screen)) || fail "Xvfb did not start"
else
  skip "the preview needs Xvfb, xdotool and ImageMagick"
fi

# xdotool never gets to wait for ever.
xdo() { timeout 10 xdotool "$@"; }
visible_windows() { xdo search --onlyvisible --name '.' 2>/dev/null | sort; }

# Waits for a visible window that was not among BEFORE; prints its id.
new_window() {
  local before=$1 i
  for ((i = 0; i < 100; i++)); do
    local id
    id=$(comm -13 <(echo "$before") <(visible_windows) | head -1)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# Keys to the preview window, as the user who looks at it types them.
press() {
  xdo windowfocus "$preview"
  sleep 0.3
  xdo key "$1"
}

# Types a file name into the dialog that the keys open.
answer_dialog() {
  local keys=$1 file=$2 before dialog
  before=$(visible_windows)
  press "$keys"
  dialog=$(new_window "$before") || return 1
  sleep 0.5
  xdo windowfocus "$dialog"
  sleep 0.3
  xdo type --delay 10 "$(windows_path "$file")"
  xdo key Return
}

# The fractions of white and of dark pixels in the middle of a window's picture.
page_pixels() {
  local shot=$1 geometry=$2 X Y WIDTH HEIGHT SCREEN WINDOW crop
  eval "$geometry"
  crop="$((WIDTH * 3 / 5))x$((HEIGHT * 3 / 5))+$((X + WIDTH / 5))+$((Y + HEIGHT / 5))"
  convert "$shot" -crop "$crop" -colorspace Gray -threshold 99% -format '%[fx:mean] ' info: 2>/dev/null
  convert "$shot" -crop "$crop" -colorspace Gray -threshold 50% -format '%[fx:1-mean]' info: 2>/dev/null
}

if ((screen)); then
  title="${tag}Vista"
  rm -f "$docs/shown"
  host 240 preview factura.def factura.data "$title" shown "" >"$work/preview.out" &
  preview_host=$!
  if wait_for "$docs/shown" 60 >/dev/null; then
    preview=$(xdo search --onlyvisible --name "Vista previa - $title" | head -1)
    sleep 1.5  # the first page is painted
    import -window root "$shots/preview-page1.png"
    echo "screenshot: $shots/preview-page1.png"
    geometry=$(xdo getwindowgeometry --shell "$preview")
    read -r white dark <<<"$(page_pixels "$shots/preview-page1.png" "$geometry")"
    if python3 -c "import sys; sys.exit(not ($white > 0.5 and $dark > 0.01))"; then
      ok "the preview shows the first page: white paper ($white) with text on it ($dark dark)"
    else
      fail "the preview's middle is $white white and $dark dark: no page drawn"
    fi

    # Page movement: PgDn shows another page, PgUp the first again, End the last.
    key_shot() {
      press "$1"
      sleep 1
      import -window root "$shots/preview-$2.png"
      compare -metric AE "$shots/preview-page1.png" "$shots/preview-$2.png" null: 2>&1
    }
    [[ $(key_shot Next page2) -gt 0 ]] && ok "PgDn shows the next page" || fail "PgDn changed nothing"
    [[ $(key_shot Prior back) -eq 0 ]] && ok "PgUp shows the first page again" ||
      fail "PgUp did not come back to the first page"
    [[ $(key_shot End last) -gt 0 ]] && ok "End shows the last page" || fail "End changed nothing"
    [[ $(key_shot Home home) -eq 0 ]] && ok "Home shows the first page" || fail "Home did not show the first page"
    [[ $(key_shot plus zoomed) -gt 0 ]] && ok "+ zooms in" || fail "+ changed nothing"
    [[ $(key_shot minus unzoomed) -gt 0 ]] && ok "- zooms out" || fail "- changed nothing"

    # Ctrl+S saves the pages shown, through the system's dialog.
    if answer_dialog ctrl+s "$docs/saved.kvx" && wait_for "$docs/saved.kvx" 30 >/dev/null; then
      sleep 0.5
      if [[ -x $work/kvx_dump ]]; then
        summary=$("$work/kvx_dump" "$docs/saved.kvx" | head -1)
        [[ $summary == $'totals\t90 detail\t3 pages' ]] && ok "Ctrl+S saves the 3 pages and 90 lines shown" ||
          fail "the saved report holds: $summary"
      else
        ok "Ctrl+S saves a report"
      fi
    else
      fail "Ctrl+S saved nothing"
    fi
    # Ctrl+E exports, a new run, in the format that the typed name says.
    if answer_dialog ctrl+e "$docs/exported.png" && wait_for "$docs/exported-3.png" 30 >/dev/null; then
      sleep 0.5
      sizes=$(cd "$docs" && identify -format '%wx%h ' exported.png exported-2.png exported-3.png 2>&1)
      [[ $sizes == "1241x1754 1241x1754 1241x1754 " ]] && ok "Ctrl+E exports the 3 pages as PNG" ||
        fail "Ctrl+E exported: $sizes"
    else
      fail "Ctrl+E exported nothing"
    fi
    # Ctrl+P prints: a new run of the report, on its printer.
    if ((printing)); then
      press ctrl+p
      if pdf=$(wait_for "$pdf_dir/$title*.pdf" 60); then
        sleep 0.5
        pdfinfo "$pdf" | grep -Eq '^Pages: +3$' && ok "Ctrl+P prints the document's 3 pages" ||
          fail "Ctrl+P printed $(pdfinfo "$pdf" | grep Pages)"
        [[ $(pdftotext "$pdf" -) == *"Artículo número 090"* ]] && ok "the print from the preview has every line" ||
          fail "the print from the preview lacks the last line"
      else
        fail "Ctrl+P printed nothing"
      fi
    fi
    # Ctrl+O with a damaged saved report: a clear message, the pages stay.
    head -c 4000 "$docs/w-factura.kvx" >"$docs/damaged.kvx"
    sleep 1
    import -window root "$shots/preview-before-damaged.png"
    answer_dialog ctrl+o "$docs/damaged.kvx" || fail "Ctrl+O opened no dialog"
    sleep 1.5
    import -window root "$shots/preview-after-damaged.png"
    [[ $(compare -metric AE "$shots/preview-before-damaged.png" "$shots/preview-after-damaged.png" null: 2>&1) -eq 0 ]] &&
      ok "a damaged saved report leaves the pages shown" || fail "the pages changed after a damaged file"
    # Ctrl+O with a whole one shows its pages instead; print and export then
    # take those pages as they were saved, with no run behind them.
    answer_dialog ctrl+o "$docs/w-ticket.kvx" || fail "Ctrl+O opened no dialog"
    sleep 1.5
    import -window root "$shots/preview-opened.png"
    echo "screenshot: $shots/preview-opened.png"
    [[ $(compare -metric AE "$shots/preview-after-damaged.png" "$shots/preview-opened.png" null: 2>&1) -gt 0 ]] &&
      ok "Ctrl+O shows a saved report" || fail "the saved receipt did not replace the invoice"
    if answer_dialog ctrl+e "$docs/opened.html" && wait_for "$docs/opened.html" 30 >/dev/null; then
      sleep 0.5
      diff=$(python3 "$here/compare_reports.py" html "$docs/w-ticket.html" "$docs/opened.html") &&
        ok "the opened report exports as the receipt it holds" || fail "the opened report exported: $diff"
    else
      fail "Ctrl+E exported nothing from the opened report"
    fi
    if ((printing)); then
      printed=$(ls "$pdf_dir/$title"*.pdf 2>/dev/null)
      press ctrl+p
      for ((i = 0; i < 600; i++)); do
        pdf=$(comm -13 <(echo "$printed") <(ls "$pdf_dir/$title"*.pdf 2>/dev/null) | head -1)
        [[ -n $pdf ]] && break
        sleep 0.1
      done
      if [[ -n $pdf ]]; then
        sleep 0.5
        [[ $(pdftotext "$pdf" -) == *"Gracias por su compra"* ]] && pdfinfo "$pdf" | grep -Eq '^Pages: +1$' &&
          ok "Ctrl+P prints the opened report's page" || fail "Ctrl+P of the opened report printed $pdf"
      else
        fail "Ctrl+P printed nothing from the opened report"
      fi
    fi
    press Escape
  else
    fail "the preview window did not appear"
  fi
  if wait "$preview_host"; then :; fi
  out=$(cat "$work/preview.out")
  [[ $out == *"preview closed"* ]] && ok "Esc closes the preview and PreviewRep returns" ||
    fail "PreviewRep did not return: $out"
  messages=$(grep -c '^message: ' <<<"$out")
  if [[ $messages -eq 1 && $out == *"message: ERROR:"* ]]; then
    ok "the damaged file is reported once: $(grep '^message: ' <<<"$out")"
  else
    fail "the preview reported $messages message(s): $out"
  fi

  # The over-long amounts in the preview, drawn to the window's width by the
  # same GDI painter: the same lines in the same boxes as the export's.
  if [[ -s $docs/w-importes.dump ]]; then
    title="${tag}Importes"
    rm -f "$docs/shown-importes" "$docs/close-importes"
    host 180 preview importes.def importes.data "$title" shown-importes close-importes \
      >"$work/preview-importes.out" &
    importes_host=$!
    if wait_for "$docs/shown-importes" 60 >/dev/null; then
      sleep 1.5  # the page is painted
      window=$(xdo search --onlyvisible --name "Vista previa - $title" | head -1)
      import -window root "$overlong/gdi-preview.png"
      echo "screenshot: $overlong/gdi-preview.png"
      if checked=$(python3 "$here/check_text_boxes.py" "$docs/w-importes.dump" "$overlong/gdi-preview.png" \
        --window "$(xdo getwindowgeometry --shell "$window")"); then
        ok "the preview keeps over-long amounts whole and inside their fields ($checked)"
      else
        fail "over-long amounts in the preview: $checked"
      fi
    else
      fail "the preview of the over-long amounts did not appear"
    fi
    touch "$docs/close-importes"
    wait "$importes_host" || fail "the preview of the over-long amounts: $(cat "$work/preview-importes.out")"
  else
    skip "no saved-report dump: the over-long amounts are not looked at in the preview"
  fi

  # No handler: the message goes to a box, closed here as a user would.
  before=$(visible_windows)
  host 60 messagebox >"$work/box.out" &
  box_host=$!
  if box=$(new_window "$before"); then
    sleep 0.5
    import -window root "$shots/message-box.png"
    echo "screenshot: $shots/message-box.png"
    [[ $(xdo getwindowname "$box") == Kolvex ]] && ok "the message box appears, titled Kolvex" ||
      fail "the window that appeared is \"$(xdo getwindowname "$box")\""
    xdo windowfocus "$box"
    sleep 0.3
    xdo key Return
  else
    fail "no message box appeared"
  fi
  wait "$box_host" && ok "the box closed, the call returned with the error in LastError" ||
    fail "after the box: $(cat "$work/box.out")"

  # An invoice of 20,000 lines: some 600 pages, far from made when its
  # preview closes. The run stops, its thread ends, PreviewRep returns.
  python3 -c '
for i in range(20000):
    print(f"LINEAS|CANT|{i % 9 + 1}\nLINEAS|ARTICULO|Linea {i + 1}\nLINEAS|PRECIO|1.00\nLINEAS|IMPORTE|1.00")
' >"$docs/larga.data"
  echo closed >"$docs/close"
  out=$(host 120 preview factura.def larga.data "${tag}Abandonada" shown close)
  if [[ $? -eq 0 && $out == *"preview closed"* ]]; then
    ok "a preview closed while its pages are made returns, its thread gone ($(grep threads <<<"$out"))"
  else
    fail "closing a preview while its pages are made: $out"
  fi

  # A long print shows how far it has got while its pages are generated.
  if ((printing)); then
    head -n 12000 "$docs/larga.data" >"$docs/impresa.data"  # 3,000 lines, 90 pages
    host 300 print factura.def impresa.data "${tag}Larga" "*Raw*" >"$work/long.out" &
    long_host=$!
    progress=
    while kill -0 "$long_host" 2>/dev/null && [[ -z $progress ]]; do
      progress=$(xdo search --onlyvisible --name "^Imprimiendo - ${tag}Larga" 2>/dev/null | head -1)
      sleep 0.05
    done
    if [[ -n $progress ]]; then
      import -window root "$shots/progress.png"
      echo "screenshot: $shots/progress.png"
      ok "a long print shows its progress window"
    else
      fail "no progress window appeared during a long print"
    fi
    wait "$long_host" && [[ $(cat "$work/long.out") == *printed* ]] && ok "the long print ends" ||
      fail "the long print: $(cat "$work/long.out")"
    [[ -z $(xdo search --onlyvisible --name "^Imprimiendo" 2>/dev/null) ]] &&
      ok "the progress window goes with the print" || fail "a progress window stays after the print"
  fi

  # Without comctl32 (the preview's controls; Wine's spooler needs it too)
  # PreviewRep reports it and returns: the message as hosts know it, the
  # last error naming what could not be loaded.
  out=$(WINEDLLOVERRIDES="$WINEDLLOVERRIDES;comctl32=d" host 120 preview ticket.def ticket.data \
    "${tag}SinControles" shown-nocontrols close-nocontrols | tr -d '\r')
  [[ $out == *"message: ERROR:"*"preview closed"* && $out =~ last\ error:\ ERROR:.*(comctl32|winspool) ]] &&
    ok "without comctl32 PreviewRep reports it and returns ($(grep -a '^last error' <<<"$out"))" ||
    fail "without comctl32: $out"

  # A hundred prints and previews: the GDI objects made are the ones deleted.
  if ((printing)); then
    out=$(host 600 cycles factura.def factura.data "${tag}Ciclos" 100 "*Raw*")
    [[ $? -eq 0 ]] && ok "$out" || fail "$out"
  else
    skip "the GDI count over a hundred prints needs the printers"
  fi
fi

# Without a screen the preview says so and returns: nothing waits for ever.
out=$(env -u DISPLAY bash -c "cd '$docs' && timeout -k 10 120 wine kolvex_report_host.exe Kolvex.dll \
  preview ticket.def ticket.data '$tag' '' ''" </dev/null 2>&1)
[[ $out == *"message: ERROR: No hay pantalla para la vista previa"*"preview closed"* ]] &&
  ok "without a screen PreviewRep reports it and returns" || fail "without a screen: $out"

exit $((failures > 0))
