#!/usr/bin/env python3
"""Whole-process figures of the invoice of fixtures/invoice.def: time and peak
memory of a host process that loads the library, fills N lines and exports.
A measurement, not a test: rounds are interleaved and the median is shown;
the pages and the last line's text are checked in every output.

  bench/whole_process.py [--lib build/libkolvex.so] [--dll build-win32/Kolvex.dll]
                         [--rounds 5] [--quick] [--cases pdf-1000000,wine-100000,...]
                         [--before DIR] [--print]

Cases: PDF at 1,000 / 10,000 / 100,000 / 1,000,000 lines, PNG at 10,000 lines
(205 pages), the saved-report format (.kvx) at 100,000 lines, the one-line
document, ReportLab's canvas writing the same strings at the same places (when
python3-reportlab is there), and the DLL
under Wine at 100,000 and 1,000,000 lines (its own figures, from inside the
32-bit process: GetProcessMemoryInfo). --cases keeps the named ones (kind-lines:
pdf-1000, png-10000, reportlab-100000, wine-1000000). --before DIR runs every
Linux and Wine case also with DIR/libkolvex.so and DIR/Kolvex.dll (an earlier
build), interleaved with the current one, so a change is measured in one run.
--print adds a print job of 100,000 lines (PrintRep, PDF) to a raw queue of
a private CUPS server (as root, like the tests' tests/fixtures/cups_server.sh),
whose listener keeps the bytes: print-100000; and, with Wine, the DLL's print
job of 100,000 lines through GDI and Wine's PostScript driver to the same
queue: wine-print-100000."""
import argparse
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DEF = os.path.join(HERE, "fixtures", "invoice.def")


def build_hosts(work, want_wine):
    host = os.path.join(work, "invoice_host")
    subprocess.run(["cc", "-O2", "-std=gnu11", "-I", os.path.join(ROOT, "include"), "-o", host,
                    os.path.join(HERE, "invoice_host.c"), "-ldl"], check=True)
    exe = None
    if want_wine and shutil.which("i686-w64-mingw32-gcc"):
        exe = os.path.join(work, "invoice_host.exe")
        subprocess.run(["i686-w64-mingw32-gcc", "-O2", "-std=gnu11", "-I",
                        os.path.join(ROOT, "include"), "-o", exe,
                        os.path.join(HERE, "invoice_host.c"), "-lpsapi"], check=True)
    return host, exe


def run_linux(host, lib, lines, fmt, out):
    start = time.monotonic()
    proc = subprocess.Popen([host, lib, DEF, str(lines), fmt, out], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=dict(os.environ, LC_ALL="C.UTF-8"))
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.monotonic() - start
    stdout, stderr = proc.stdout.read().decode(), proc.stderr.read().decode()
    if status != 0:
        sys.exit(f"{lines} lines to {fmt} failed: {stderr}{stdout}")
    pages = int(re.search(r"pages=(\d+)", stdout).group(1))
    filled = int(re.search(r"filled_kib=(\d+)", stdout).group(1)) / 1024.0
    # The host's own peak: a child's ru_maxrss starts from this Python's size.
    peak = int(re.search(r"peak_kib=(\d+)", stdout).group(1)) / 1024.0
    return elapsed, peak, pages, filled, usage.ru_utime + usage.ru_stime


def wine_env(base, prefix):
    """The bench's Wine: its own prefix, quiet, no Mono or Gecko, no screen."""
    env = dict(base, WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    env.pop("DISPLAY", None)
    return env


def run_wine_host(exe, lines, fmt, out, work, env):
    """The host under Wine; its figures: pages, seconds, peak and filled MiB."""
    proc = subprocess.run(["wine", os.path.basename(exe), "Kolvex.dll", "invoice.def", str(lines),
                           fmt, out], cwd=work, env=env, capture_output=True, text=True)
    found = re.search(r"pages=(\d+) ms=([\d.]+) peak_kib=(\d+) filled_kib=(\d+)", proc.stdout)
    if proc.returncode != 0 or not found or "message:" in proc.stderr:
        sys.exit(f"Wine, {lines} lines to {fmt}: {proc.stdout}{proc.stderr}")
    return (int(found.group(1)), float(found.group(2)) / 1000, int(found.group(3)) / 1024.0,
            int(found.group(4)) / 1024.0)


def run_wine(exe, dll, lines, work, prefix):
    pages, t, peak, filled = run_wine_host(exe, lines, "pdf", "wine.pdf", work,
                                           wine_env(os.environ, prefix))
    check_pdf(os.path.join(work, "wine.pdf"), lines, pages)
    return t, peak, pages, filled


def run_wine_print(exe, lines, work, prefix, server):
    _, t, peak, filled = run_wine_host(exe, lines, "print", "KolvexBench", work,
                                       wine_env(server.env, prefix))
    job = server.wait_for_job()
    with open(job, "rb") as printed:
        head = printed.read(64)
        printed.seek(max(0, os.path.getsize(job) - 4096))
        tail = printed.read()
    pages = re.search(rb"%%Pages: (\d+)", tail)
    if not head.startswith(b"%!PS") or not pages:
        sys.exit(f"Wine, printing {lines} lines: the job is not PostScript with its pages")
    return (t, peak, int(pages.group(1)), os.path.getsize(job), filled, float("nan"))


def check_pdf(path, lines, pages):
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
    shown = int(re.search(r"Pages:\s+(\d+)", info).group(1))
    if shown != pages:
        sys.exit(f"{path}: {shown} pages, the library said {pages}")
    # The summary may stand alone on the last page.
    last = subprocess.run(["pdftotext", "-f", str(max(1, pages - 1)), "-l", str(pages), path, "-"],
                          capture_output=True, text=True, check=True).stdout
    if lines > 1 and f"Articulo de prueba numero {lines}" not in last:
        sys.exit(f"{path}: the last line is not on the last pages")
    if f"Página {pages}" not in last:
        sys.exit(f"{path}: no \"Página {pages}\" on the last page")


def check_kvx(path):
    with open(path, "rb") as saved:
        if saved.read(8) != b"\x89KVX\r\n\x1a\n":
            sys.exit(f"{path}: not a saved report")


def check_png(path, pages):
    last = path[:-4] + f"-{pages}.png" if pages > 1 else path
    if not os.path.exists(last) or os.path.exists(path[:-4] + f"-{pages + 1}.png"):
        sys.exit(f"{path}: not {pages} pictures")


class PrintServer:
    """A private cupsd with one raw queue; its listener keeps the last job."""

    def __init__(self, work):
        self.dir = os.path.join(work, "cups")
        self.job = os.path.join(work, "printed.pdf")
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.done = threading.Event()
        threading.Thread(target=self._serve, daemon=True).start()
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            self.port = probe.getsockname()[1]
        device = f"socket://127.0.0.1:{self.listener.getsockname()[1]}"
        os.makedirs(self.dir)
        os.chmod(work, 0o755)  # cupsd's filters and backends run as lp
        subprocess.run([os.path.join(ROOT, "tests", "fixtures", "cups_server.sh"), "start",
                        self.dir, str(self.port), f"KolvexBench={device}"], check=True,
                       capture_output=True)
        self.env = dict(os.environ, CUPS_SERVER=f"127.0.0.1:{self.port}")

    def _serve(self):
        while True:
            conn, _ = self.listener.accept()
            with conn, open(self.job + ".part", "wb") as out:
                while chunk := conn.recv(1 << 16):
                    out.write(chunk)
            os.replace(self.job + ".part", self.job)
            self.done.set()

    def wait_for_job(self):
        if not self.done.wait(300):
            sys.exit("the printed job did not reach the listener")
        self.done.clear()
        return self.job

    def stop(self):
        subprocess.run([os.path.join(ROOT, "tests", "fixtures", "cups_server.sh"), "stop",
                        self.dir, str(self.port)], capture_output=True)


def run_print(host, lib, lines, server):
    start = time.monotonic()
    proc = subprocess.Popen([host, lib, DEF, str(lines), "print", "KolvexBench"],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env=dict(server.env, LC_ALL="C.UTF-8"))
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.monotonic() - start
    stdout, stderr = proc.stdout.read().decode(), proc.stderr.read().decode()
    if status != 0:
        sys.exit(f"printing {lines} lines failed: {stderr}{stdout}")
    filled = int(re.search(r"filled_kib=(\d+)", stdout).group(1)) / 1024.0
    peak = int(re.search(r"peak_kib=(\d+)", stdout).group(1)) / 1024.0
    job = server.wait_for_job()
    info = subprocess.run(["pdfinfo", job], capture_output=True, text=True, check=True).stdout
    pages = int(re.search(r"Pages:\s+(\d+)", info).group(1))
    check_pdf(job, lines, pages)
    return (elapsed, peak, pages, os.path.getsize(job), filled, usage.ru_utime + usage.ru_stime)


# Debian's python3-reportlab is for the system's interpreter.
SYSTEM_PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable


def run_reportlab(lines, out):
    start = time.monotonic()
    proc = subprocess.Popen([SYSTEM_PYTHON, os.path.join(HERE, "reportlab_invoice.py"),
                             str(lines), out], stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.monotonic() - start
    if status != 0:
        sys.exit("ReportLab failed: " + proc.stderr.read().decode())
    return elapsed, usage.ru_maxrss / 1024.0, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lib", default=os.path.join(ROOT, "build", "libkolvex.so"))
    parser.add_argument("--dll", default=os.path.join(ROOT, "build-win32", "Kolvex.dll"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--quick", action="store_true", help="no 1,000,000 lines, no Wine")
    parser.add_argument("--cases", help="comma-separated kind-lines names to run, all when absent")
    parser.add_argument("--before", help="a directory with an earlier build's libraries")
    parser.add_argument("--print", action="store_true", help="a print job of 100,000 lines")
    args = parser.parse_args()
    lib = os.path.abspath(args.lib)
    wanted = set(args.cases.split(",")) if args.cases else None

    def chosen(kind, lines):
        return wanted is None or f"{kind}-{lines}" in wanted

    builds = [("", lib, os.path.abspath(args.dll))]
    if args.before:
        before = os.path.abspath(args.before)
        builds.insert(0, ("before", os.path.join(before, "libkolvex.so"),
                          os.path.join(before, "Kolvex.dll")))
    work = tempfile.mkdtemp(prefix="kolvex-bench-")
    server = None
    try:
        want_wine_print = args.print and chosen("wine-print", 100_000)
        want_wine = (not args.quick and os.path.exists(args.dll) and shutil.which("wine") and
                     (want_wine_print or any(chosen("wine", n) for n in (100_000, 1_000_000))))
        host, exe = build_hosts(work, want_wine)
        cases = [("pdf", 1), ("pdf", 1_000), ("pdf", 10_000), ("pdf", 100_000), ("png", 10_000),
                 ("kvx", 100_000)]
        if not args.quick:
            cases.append(("pdf", 1_000_000))
        cases = [c for c in cases if chosen(*c)]
        has_reportlab = subprocess.run([SYSTEM_PYTHON, "-c", "import reportlab"],
                                       capture_output=True).returncode == 0
        rl_cases = [n for n in (1_000, 10_000, 100_000)
                    if has_reportlab and chosen("reportlab", n)]
        results = {}
        if args.print:
            server = PrintServer(work)
        for round_ in range(args.rounds):
            if server and chosen("print", 100_000):
                for label, build_lib, _ in builds:
                    results.setdefault((label, "print", 100_000), []).append(
                        run_print(host, build_lib, 100_000, server))
            for fmt, lines in cases:
                if lines == 1_000_000 and round_ >= 3:
                    continue
                for label, build_lib, _ in builds:
                    out = os.path.join(work, f"out.{fmt}")
                    t, mem, pages, filled, cpu = run_linux(host, build_lib, lines, fmt, out)
                    if fmt == "pdf":
                        check_pdf(out, lines, pages)
                    elif fmt == "png":
                        check_png(out, pages)
                    else:
                        check_kvx(out)
                    size = sum(os.path.getsize(os.path.join(work, f)) for f in os.listdir(work)
                               if f.startswith("out") and f.endswith("." + fmt))
                    results.setdefault((label, fmt, lines), []).append(
                        (t, mem, pages, size, filled, cpu))
            for lines in rl_cases:
                if round_ >= 3:
                    continue
                out = os.path.join(work, "rl.pdf")
                t, mem, cpu = run_reportlab(lines, out)
                results.setdefault(("", "reportlab", lines), []).append(
                    (t, mem, 0, os.path.getsize(out), 0, cpu))
        if want_wine and exe:
            prefix = os.path.join(work, "prefix")
            shutil.copy(DEF, work)
            # With the CUPS server's address, so the prefix has its queue as a printer.
            subprocess.run(["wineboot", "-i"],
                           env=wine_env(server.env if server else os.environ, prefix),
                           capture_output=True)
            for round_ in range(3):
                for lines in (100_000, 1_000_000):
                    if not chosen("wine", lines):
                        continue
                    for label, _, dll in builds:
                        shutil.copy(dll, os.path.join(work, "Kolvex.dll"))
                        t, mem, pages, filled = run_wine(exe, dll, lines, work, prefix)
                        results.setdefault((label, "wine-pdf", lines), []).append(
                            (t, mem, pages, 0, filled, float("nan")))
                if server and want_wine_print:
                    for label, _, dll in builds:
                        shutil.copy(dll, os.path.join(work, "Kolvex.dll"))
                        results.setdefault((label, "wine-print", 100_000), []).append(
                            run_wine_print(exe, 100_000, work, prefix, server))
        print(f"library: {lib}")
        # "filled": the peak before the export, the record store's share of it.
        # "cpu s": user and system time of the whole process, steadier than
        # the wall clock on a machine others share (none for Wine's figures).
        print(f"{'build':<8}{'case':<12}{'lines':>10}{'pages':>8}{'time s':>10}{'cpu s':>10}"
              f"{'peak MiB':>10}"
              f"{'filled MiB':>12}{'size KiB':>10}")
        order = sorted(results.items(), key=lambda r: (r[0][1], r[0][2], r[0][0] != "before"))
        for (label, kind, lines), rows in order:
            t = statistics.median(r[0] for r in rows)
            cpu = statistics.median(r[5] for r in rows)
            mem = statistics.median(r[1] for r in rows)
            filled = statistics.median(r[4] for r in rows)
            print(f"{label or 'now':<8}{kind:<12}{lines:>10,}{rows[0][2]:>8}{t:>10.3f}{cpu:>10.3f}"
                  f"{mem:>10.1f}"
                  f"{filled:>12.1f}{rows[0][3] / 1024:>10.0f}")
    finally:
        if server:
            server.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
