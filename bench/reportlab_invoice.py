#!/usr/bin/env python3
"""The invoice of fixtures/invoice.def drawn with ReportLab's canvas: the same
strings at the same places, for comparison in whole_process.py.
  reportlab_invoice.py LINES OUT.pdf"""
import sys

from reportlab.lib.pagesizes import A4
from reportlab.lib.units import mm
from reportlab.pdfgen import canvas

lines, out = int(sys.argv[1]), sys.argv[2]
width, height = A4
left, top, bottom = 12 * mm, 15 * mm, 15 * mm
c = canvas.Canvas(out, pagesize=A4)
page = 0
y = 0.0


def text(x_mm, y_pt, value, size=9, right_mm=None, bold=False):
    c.setFont("Helvetica-Bold" if bold else "Helvetica", size)
    if right_mm is None:
        c.drawString(left + x_mm * mm, y_pt, value)
    else:
        c.drawRightString(left + right_mm * mm, y_pt, value)


def open_page():
    global page, y
    page += 1
    top_y = height - top
    text(0, top_y - 5.5 * mm, "Comercial Ejemplo S.A.", 14, bold=True)
    text(0, top_y - 12 * mm, "Cliente: Distribuciones del Norte")
    text(0, top_y - 4 * mm, f"Página {page}", right_mm=180)
    y = top_y - 18 * mm


def close_page():
    text(0, bottom + 2 * mm, "Gracias por su confianza")
    c.showPage()


open_page()
for i in range(1, lines + 1):
    need = 5 * mm + (4 * mm if i % 10 == 0 else 0)
    if y - need < bottom + 6 * mm:
        close_page()
        open_page()
    base = y - 4 * mm
    text(0, base, f"A{100000 + i}")
    text(27, base, f"Articulo de prueba numero {i}")
    text(0, base, "3", right_mm=135)
    text(0, base, "12.50", right_mm=157)
    text(0, base, "37.50", right_mm=180)
    y -= 5 * mm
    if i % 10 == 0:
        c.setFillGray(0.5)
        text(30, y - 3 * mm, "Lote L-2026-12", 7)
        c.setFillGray(0)
        y -= 4 * mm
text(0, y - 7 * mm, "TOTAL 123,456.00", 11, right_mm=180, bold=True)
close_page()
c.save()
