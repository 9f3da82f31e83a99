"""Checks a page of over-long values as the library laid and drew it.

  check_text_boxes.py DUMP PNG DPI
  check_text_boxes.py DUMP SCREENSHOT --window "X=..;Y=..;WIDTH=..;HEIGHT=.."

DUMP is kvx_dump's listing of the saved report; PNG the same page exported,
or a screenshot of the preview window (at that place on the screen) that
shows it as white paper on grey. The texts must hold the values' words whole,
and the paper may show ink only inside a field's box, down to the lowest line
that fits the box whole (the first line in a box lower than a line). Prints a
summary; exits 1 with the reasons when a check fails.
"""
import math
import re
import subprocess
import sys
from collections import Counter

# Liberation Sans (Arial) in em: line to line, and ascent plus descent.
LINE_STEP, INK_HEIGHT = 1.15, 1.117
MM_PER_POINT = 25.4 / 72

TEXT = re.compile(r"^text\t(.*?)\t\d+\t.* ([\d.]+) \d+\t[0-9A-F]{6}\tclip ([-\d.]+) ([-\d.]+) "
                  r"([-\d.]+) ([-\d.]+)\tx [-\d.]+\tbaseline [-\d.]+$")
PAGE = re.compile(r"^page\t([\d.]+) x ([\d.]+)\t")


def read_dump(path):
    """The texts laid, each box with the depth its ink may reach, and the paper's size."""
    texts, boxes, paper = [], {}, None
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if paper is None and (m := PAGE.match(line)):
            paper = (float(m.group(1)), float(m.group(2)))
        m = TEXT.match(line)
        if not m:
            continue
        texts.append(m.group(1))
        em = float(m.group(2)) * MM_PER_POINT
        x, y, w, h = (float(v) for v in m.groups()[2:])
        fitting = max(1, math.floor((h + 1e-6) / (LINE_STEP * em)))
        boxes[(x, y, w, h)] = y + (fitting - 1) * LINE_STEP * em + INK_HEIGHT * em
    return texts, boxes, paper


def read_gray(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True)
    width, height = (int(v) for v in size.stdout.split())
    gray = subprocess.run(["convert", path, "-colorspace", "Gray", "-depth", "8", "gray:-"],
                          capture_output=True).stdout
    return (width, height, gray) if len(gray) == width * height else (0, 0, b"")


def find_paper(width, gray, window):
    """Left, top, right and bottom pixels of the white paper in the window: the
    span of the longest white run that most rows share (the paper's margins
    and the room between its lines are white from edge to edge)."""
    g = dict(re.findall(r"(X|Y|WIDTH|HEIGHT)=(\d+)", window))
    if len(g) != 4:
        return None
    g = {k: int(v) for k, v in g.items()}
    spans = {}
    for y in range(g["Y"], g["Y"] + g["HEIGHT"]):
        row = gray[y * width + g["X"]:y * width + g["X"] + g["WIDTH"]]
        best, start = (0, 0), None
        for i, v in enumerate(row + b"\0"):
            if v >= 250 and start is None:
                start = i
            elif v < 250 and start is not None:
                best = max(best, (i - start, start))
                start = None
        if best[0] > 100:
            spans[y] = (g["X"] + best[1], g["X"] + best[1] + best[0] - 1)
    if not spans:
        return None
    (left, right), _ = Counter(spans.values()).most_common(1)[0]
    rows = [y for y, span in spans.items() if span == (left, right)]
    return left, min(rows), right, max(rows)


def stray_ink(width, gray, paper_px, pixels_per_mm, boxes):
    """Dark pixels of the paper outside every box or below a box's lines."""
    left, top, right, bottom = paper_px
    pixel = 1 / pixels_per_mm
    # Anti-aliasing and rounding to whole pixels at the sides and below; none
    # above, where a line's ink never reaches its box's top.
    slack = 1.5 * pixel
    stray, first = 0, None
    for py in range(top, bottom + 1):
        for px in range(left, right + 1):
            if gray[py * width + px] >= 230:
                continue
            mx, my = (px - left + 0.5) * pixel, (py - top + 0.5) * pixel
            if any(x - slack < mx < x + w + slack and y < my < min(y + h, deepest) + slack
                   for (x, y, w, h), deepest in boxes.items()):
                continue
            stray += 1
            first = first or f"({mx:.2f} mm, {my:.2f} mm)"
    return stray, first


def main():
    dump, png = sys.argv[1], sys.argv[2]
    texts, boxes, paper = read_dump(dump)
    problems = []
    if not boxes or not paper:
        problems.append("no page or no text in the dump")
    for word, times in (("1000", 1), ("123.456,78", 4), ("EUR", 1)):
        if texts.count(word) != times:
            problems.append(f"{word!r} is laid {texts.count(word)} times, not {times}")
    for piece in ("100", "123.456,", "123.456,7", "78", "cabeza", "incluidos"):
        if piece in texts:
            problems.append(f"{piece!r} is laid: a broken word or a line below its field")

    width, height, gray = read_gray(png)
    where = None
    if not gray:
        problems.append(f"{png} could not be read")
    elif sys.argv[3] == "--window":
        where = find_paper(width, gray, sys.argv[4])
        if not where:
            problems.append("no paper found in the window")
    else:
        where = (0, 0, width - 1, height - 1)
    if where and paper:
        pixels_per_mm = (where[2] - where[0] + 1) / paper[0]
        if sys.argv[3] != "--window":
            pixels_per_mm = float(sys.argv[3]) / 25.4
        stray, first = stray_ink(width, gray, where, pixels_per_mm, boxes)
        if stray:
            problems.append(f"{stray} pixels of ink outside the boxes or below their lines, "
                            f"the first at {first}")
    if problems:
        print("; ".join(problems))
        sys.exit(1)
    print(f"{len(texts)} lines in {len(boxes)} boxes, no stray ink at "
          f"{(where[2] - where[0] + 1) / paper[0]:.2f} pixels to the mm")


main()
