#!/usr/bin/env python3
"""Compares one document as two builds wrote it.

    compare_reports.py kvx LINUX.dump WINDOWS.dump
    compare_reports.py html LINUX.html WINDOWS.html
    compare_reports.py text LINUX.txt WINDOWS.txt
    compare_reports.py pdf LINUX.qdf WINDOWS.qdf

"Identical in content": the same pages with the same items in the same
order, the same texts, fonts, colours, pens and pictures. Dates and times
are the system's own formats, so they only have to be there. Saved reports
also keep the places of things, and those may differ by what the two text
measurers round differently, up to TOLERANCE_MM; a field misplaced by any
real amount is beyond it. HTML is written from those same pages, so its
texts and pictures are compared, not its style numbers. The text that a
PDF reader extracts from each build's PDF is compared word for word.
Two PDFs that both builds' writers made of one saved report (qpdf --qdf
form, so streams are plain) must be the same objects byte for byte, save
where each glyph of a line stands: that comes from each system's advances
(GDI's whole units at 1440 dpi, pango's), and may differ up to TOLERANCE_MM.
"""
import html.parser
import re
import sys

TOLERANCE_MM = 0.1
DATE_OR_TIME = re.compile(
    r"\d{1,4}/\d{1,2}/\d{1,4}|\d{4}-\d{2}-\d{2}|\d{1,2}:\d{2}(:\d{2})?(\s*[AaPp]\.?\s?[Mm]\.?)?")
NUMBER = re.compile(r"^-?\d+(\.\d+)?$")


def normalise(text):
    return DATE_OR_TIME.sub("<fecha>", text)


def fields(line):
    """A dump line as its tab-separated parts; a text item's text is one word."""
    parts = line.rstrip("\n").split("\t")
    words = [part.split(" ") for part in parts]
    if parts and parts[0] == "text" and len(parts) > 1:
        words[1] = [normalise(parts[1])]
    return words


def same_word(a, b):
    # Places and sizes are the only numbers that may differ, and only a little.
    return a == b or (NUMBER.match(a) and NUMBER.match(b) and abs(float(a) - float(b)) <= TOLERANCE_MM)


def same_line(a, b):
    fa, fb = fields(a), fields(b)
    if len(fa) != len(fb) or (fa[0] == ["text"] and fa[:2] != fb[:2]):
        return False
    return all(len(pa) == len(pb) and all(same_word(wa, wb) for wa, wb in zip(pa, pb))
               for pa, pb in zip(fa, fb))


def compare_dumps(linux, windows):
    a = open(linux, encoding="utf-8").readlines()
    b = open(windows, encoding="utf-8").readlines()
    problems = []
    if len(a) != len(b):
        problems.append(f"{len(a)} lines against {len(b)}")
    for n, (la, lb) in enumerate(zip(a, b), 1):
        if not same_line(la, lb):
            problems.append(f"line {n}:\n  linux:   {la.rstrip()}\n  windows: {lb.rstrip()}")
    return problems


class PageTexts(html.parser.HTMLParser):
    """The texts of each page section, and the pictures embedded."""

    def __init__(self):
        super().__init__()
        self.pages = []
        self.pictures = []

    def handle_starttag(self, tag, attrs):
        if tag == "section":
            self.pages.append([])
        for name, value in attrs:
            if value and value.startswith("data:image/"):
                self.pictures.append(value.split(";")[0])

    def handle_data(self, data):
        if self.pages and data.strip():
            self.pages[-1].append(normalise(data))


def read_html(path):
    parser = PageTexts()
    parser.feed(open(path, encoding="utf-8").read())
    return parser


def compare_html(linux, windows):
    a, b = read_html(linux), read_html(windows)
    problems = []
    if len(a.pages) != len(b.pages):
        problems.append(f"{len(a.pages)} pages against {len(b.pages)}")
    for n, (pa, pb) in enumerate(zip(a.pages, b.pages), 1):
        if pa != pb:
            problems.append(f"page {n} texts differ:\n  linux:   {pa}\n  windows: {pb}")
    if sorted(a.pictures) != sorted(b.pictures):
        problems.append(f"pictures differ: {sorted(a.pictures)} against {sorted(b.pictures)}")
    if not any(a.pages):
        problems.append("no text at all")
    return problems


def compare_texts(linux, windows):
    def words(path):
        return normalise(open(path, encoding="utf-8").read()).split()
    a, b = words(linux), words(windows)
    if not a:
        return ["no text at all"]
    if a == b:
        return []
    n = next((i for i, (wa, wb) in enumerate(zip(a, b)) if wa != wb), min(len(a), len(b)))
    return [f"{len(a)} words against {len(b)}; from word {n + 1}:\n"
            f"  linux:   {' '.join(a[n:n + 12])}\n  windows: {' '.join(b[n:n + 12])}"]


TJ_ARRAY = re.compile(rb"\[((?:<[0-9a-fA-F]*>|\s|-?[\d.]+(?![\d.]))*)\]\s*TJ")
TJ_PART = re.compile(rb"<([0-9a-fA-F]*)>|(-?[\d.]+)")
LENGTH_OBJECT = re.compile(rb"^(\d+ 0 obj\n)\d+(\nendobj)$", re.M)
IMAGE_STREAM = re.compile(rb"(/Subtype /Image\n(?:[^\n]*\n)*?>>\nstream\n).*?(\nendstream)", re.S)
FONT_SIZE = re.compile(rb"(-?[\d.]+)\s+Tf")


def glyph_positions(array):
    """The glyphs of a TJ array and where each stands, in thousandths of an em
    after the face's own advances are taken out."""
    glyphs, places, shift = b"", [], 0.0
    for hex_glyphs, number in TJ_PART.findall(array):
        if number:
            shift -= float(number)
        else:
            glyphs += hex_glyphs
            places += [shift] * (len(hex_glyphs) // 4)
    return glyphs, places


def compare_pdfs(linux, windows):
    a, b = open(linux, "rb").read(), open(windows, "rb").read()
    problems = []
    texts = []
    for data in (a, b):
        arrays = []
        sizes = [(m.start(), float(m.group(1))) for m in FONT_SIZE.finditer(data)]

        def strip(match, arrays=arrays, sizes=sizes):
            while len(sizes) > 1 and sizes[1][0] < match.start():
                sizes.pop(0)
            size = sizes[0][1] if sizes and sizes[0][0] < match.start() else 1.0
            arrays.append((glyph_positions(match.group(1)), size))
            return b"[<" + arrays[-1][0][0] + b">] TJ"
        # Pictures are drawn by each system (GDI+, the decoder): their pixels may differ.
        normal = IMAGE_STREAM.sub(rb"\1pixels\2", data)
        normal = TJ_ARRAY.sub(strip, normal)
        normal = normal[:normal.rfind(b"\nxref\n")]  # offsets follow from the lengths
        texts.append((LENGTH_OBJECT.sub(rb"\1N\2", normal), arrays))
    (na, arrays_a), (nb, arrays_b) = texts
    if na != nb:
        la, lb = na.split(b"\n"), nb.split(b"\n")
        n = next((i for i, (x, y) in enumerate(zip(la, lb)) if x != y), min(len(la), len(lb)))
        problems.append(f"the files differ from line {n + 1}:\n  linux:   {la[n][:160]!r}\n"
                        f"  windows: {lb[n][:160]!r}" if n < min(len(la), len(lb)) else
                        f"the files differ in length: {len(la)} lines against {len(lb)}")
    if not arrays_a:
        problems.append("no text at all")
    tolerance_pt = TOLERANCE_MM * 72 / 25.4
    for ((ga, pa), size), ((gb, pb), _) in zip(arrays_a, arrays_b):
        worst = max((abs(x - y) for x, y in zip(pa, pb)), default=0) * size / 1000
        if ga == gb and worst > tolerance_pt:
            problems.append(f"glyphs <{ga[:40].decode()}> stand {worst:.3f} pt apart")
    return problems


COMPARISONS = {"kvx": compare_dumps, "html": compare_html, "text": compare_texts,
               "pdf": compare_pdfs}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in COMPARISONS:
        print(__doc__, file=sys.stderr)
        return 2
    compare = COMPARISONS[sys.argv[1]]
    problems = compare(sys.argv[2], sys.argv[3])
    for problem in problems[:10]:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
