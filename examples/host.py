#!/usr/bin/env python3
"""A host in Python: the receipt of examples/ticket.def with the values of
examples/ticket.json, written as a PDF through the library with ctypes, as
`kolvex render examples/ticket.def --data examples/ticket.json -o ticket.pdf`
does.

    KOLVEX_LIBRARY=build/libkolvex.so python3 examples/host.py examples/ticket.def ticket.pdf

Without KOLVEX_LIBRARY the library is looked for where the system keeps
libraries (Kolvex.dll on Windows). Texts go to the library in its code page,
Windows-1252 unless SetCodePage says otherwise.
"""
import ctypes
import ctypes.util
import os
import sys

CODE_PAGE = "cp1252"


def load_library():
    path = os.environ.get("KOLVEX_LIBRARY")
    if os.name == "nt":  # stdcall exports
        return ctypes.WinDLL(path or "Kolvex.dll")
    return ctypes.CDLL(path or ctypes.util.find_library("kolvex") or "libkolvex.so")


def declare(lib):
    i32, text = ctypes.c_int32, ctypes.c_char_p
    signatures = {
        "InitReport": (None, [text, text]),
        "FindBand": (i32, [text]),
        "FindItem": (i32, [i32, text]),
        "AgrItem": (None, [i32, i32, text]),
        "ExportRep": (i32, [text, text]),
        "LastError": (i32, [ctypes.c_char_p, i32]),
        "LastWarnings": (i32, [ctypes.c_char_p, i32]),
        "SetMessageHandler": (None, [ctypes.c_void_p]),
    }
    for name, (result, arguments) in signatures.items():
        function = getattr(lib, name)
        function.restype = result
        function.argtypes = arguments


def main(argv):
    definition = argv[1] if len(argv) > 1 else "examples/ticket.def"
    output = argv[2] if len(argv) > 2 else "ticket.pdf"
    lib = load_library()
    declare(lib)

    factory = ctypes.WINFUNCTYPE if os.name == "nt" else ctypes.CFUNCTYPE
    handler = factory(None, ctypes.c_char_p)(
        lambda text: print("kolvex:", text.decode(CODE_PAGE, "replace"), file=sys.stderr))
    lib.SetMessageHandler(ctypes.cast(handler, ctypes.c_void_p))  # keep `handler` alive

    def failed():
        return lib.LastError(None, 0) > 0  # the handler has said why

    lib.InitReport(definition.encode(), None)
    if failed():  # a file that cannot be opened shows no message: say it here
        error = ctypes.create_string_buffer(512)
        lib.LastError(error, len(error))
        print("host.py:", error.value.decode(CODE_PAGE, "replace"), file=sys.stderr)
        return 1

    def give(band, field, value):
        band_index = lib.FindBand(band.encode(CODE_PAGE))
        item = lib.FindItem(band_index, field.encode(CODE_PAGE)) if band_index >= 0 else -1
        if item < 0:
            print(f"host.py: no field {field} in band {band}", file=sys.stderr)
            return False
        lib.AgrItem(band_index, item, value.encode(CODE_PAGE))
        return not failed()

    lines = [("2 x Barra de pan", "2.40"), ("Leche entera 1 l", "1.15"),
             ("Croissant", "1.30"), ("Café con leche", "1.60")]
    ok = give("CABECERA", "TIENDA", "Panadería La Espiga")
    # A record per line: values in item order; the next ARTICULO starts the next record.
    for article, amount in lines:
        ok = give("LINEA", "ARTICULO", article) and ok
        ok = give("LINEA", "IMPORTE", amount) and ok
    ok = give("TOTALES", "TOTAL", "TOTAL  6.45 €") and ok
    if not ok:
        return 1

    pages = lib.ExportRep(output.encode(), b"pdf")  # commits the last record, runs the report
    # What was printed otherwise than given: a value cut at its field, a barcode not drawn...
    warnings = ctypes.create_string_buffer(lib.LastWarnings(None, 0) + 1)
    lib.LastWarnings(warnings, len(warnings))
    sys.stderr.write(warnings.value.decode(CODE_PAGE, "replace"))
    if pages < 0:
        return 1
    print(f"{output}: {pages} page{'' if pages == 1 else 's'}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
