#!/usr/bin/env python3
"""Compares one document as two builds wrote it.

    compare_reports.py kvx LINUX.dump WINDOWS.dump
    compare_reports.py html LINUX.html WINDOWS.html
    compare_reports.py text LINUX.txt WINDOWS.txt

"Identical in content": the same pages with the same items in the same
order, the same texts, fonts, colours, pens and pictures. Dates and times
are the system's own formats, so they only have to be there. Saved reports
also keep the places of things, and those may differ by what the two text
measurers round differently, up to TOLERANCE_MM; a field misplaced by any
real amount is beyond it. HTML is written from those same pages, so its
texts and pictures are compared, not its style numbers. The text that a
PDF reader extracts from each build's PDF is compared word for word.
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


COMPARISONS = {"kvx": compare_dumps, "html": compare_html, "text": compare_texts}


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
