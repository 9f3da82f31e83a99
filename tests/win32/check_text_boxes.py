"""Checks a page of over-long values as the library laid and drew it.

  check_text_boxes.py DUMP PNG DPI

DUMP is kvx_dump's listing of the saved report, PNG the same page drawn.
The texts must hold the values' words whole, and the picture may show ink
only inside a field's box, down to the lowest line that fits the box whole
(the first line in a box lower than a line). Prints a summary; exits 1 with
the reasons when a check fails.
"""
import math
import re
import subprocess
import sys

# Liberation Sans (Arial) in em: line to line, and ascent plus descent.
LINE_STEP, INK_HEIGHT = 1.15, 1.117
MM_PER_POINT = 25.4 / 72

TEXT = re.compile(r"^text\t(.*?)\t\d+\t.* ([\d.]+) \d+\t[0-9A-F]{6}\tclip ([-\d.]+) ([-\d.]+) "
                  r"([-\d.]+) ([-\d.]+)\tx [-\d.]+\tbaseline [-\d.]+$")


def main():
    dump, png, dpi = sys.argv[1], sys.argv[2], float(sys.argv[3])
    texts, boxes = [], {}
    for line in open(dump, encoding="utf-8"):
        m = TEXT.match(line.rstrip("\n"))
        if not m:
            continue
        texts.append(m.group(1))
        size = float(m.group(2))
        x, y, w, h = (float(v) for v in m.groups()[2:])
        em = size * MM_PER_POINT
        fitting = max(1, math.floor((h + 1e-6) / (LINE_STEP * em)))
        boxes[(x, y, w, h)] = y + (fitting - 1) * LINE_STEP * em + INK_HEIGHT * em

    problems = []
    for word, times in (("1000", 1), ("123.456,78", 4), ("EUR", 1)):
        if texts.count(word) != times:
            problems.append(f"{word!r} is laid {texts.count(word)} times, not {times}")
    for piece in ("100", "123.456,", "123.456,7", "78", "cabeza", "incluidos"):
        if piece in texts:
            problems.append(f"{piece!r} is laid: a broken word or a line below its field")

    size = subprocess.run(["identify", "-format", "%w %h", png], capture_output=True, text=True)
    width, height = (int(v) for v in size.stdout.split())
    gray = subprocess.run(["convert", png, "-colorspace", "Gray", "-depth", "8", "gray:-"],
                          capture_output=True).stdout
    if len(gray) != width * height:
        problems.append(f"{png} could not be read")
        gray = b""
    pixel = 25.4 / dpi
    # Anti-aliasing and rounding to whole pixels at the sides and below; none
    # above, where a line's ink never reaches its box's top.
    slack = 1.5 * pixel
    stray, first = 0, None
    for i, value in enumerate(gray):
        if value >= 230:
            continue
        mx, my = (i % width + 0.5) * pixel, (i // width + 0.5) * pixel
        if any(x - slack < mx < x + w + slack and y < my < min(y + h, bottom) + slack
               for (x, y, w, h), bottom in boxes.items()):
            continue
        stray += 1
        first = first or f"({mx:.2f} mm, {my:.2f} mm)"
    if stray:
        problems.append(f"{stray} pixels of ink outside the boxes or below their lines, "
                        f"the first at {first}")
    if not boxes:
        problems.append("no text in the dump")
    if problems:
        print("; ".join(problems))
        sys.exit(1)
    print(f"{len(texts)} lines in {len(boxes)} boxes, no stray ink")


main()
