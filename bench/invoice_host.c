/* The invoice of fixtures/invoice.def with N detail lines (a lot under every
 * tenth), filled and exported by a host that loads the library at run time,
 * as a point of sale does. The same source builds for Linux and for Windows
 * (run under Wine), so both builds are measured on the same document.
 *
 *   invoice_host LIBRARY DEF LINES FORMAT OUT
 *
 * FORMAT "print" prints instead (PrintRep, as PDF even to a queue without a
 * driver) on the printer OUT names; the pages are then the printer's to count.
 *
 * Prints one line: "pages=P ms=T peak_kib=M filled_kib=F", T from the start
 * of main to the end of the export (library loading included), M the peak
 * memory of the whole process (VmHWM; GetProcessMemoryInfo under
 * Windows), F that peak before the export: the record store's share. Exit
 * status 0 when the export wrote pages, 1 otherwise, 2 for bad usage. */
#ifdef _WIN32
#include <windows.h>
/* Needs the types of windows.h. */
#include <psapi.h>
#undef SetPrinter
#else
#include <dlfcn.h>
#include <sys/resource.h>
#include <time.h>
#endif

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kolvex.h"

static struct {
  __typeof__(&InitReport) InitReport;
  __typeof__(&FindBand) FindBand;
  __typeof__(&AgrItem) AgrItem;
  __typeof__(&ExportRep) ExportRep;
  __typeof__(&LastError) LastError;
  __typeof__(&SetCodePage) SetCodePage;
  __typeof__(&SetPrinter) SetPrinter;
  __typeof__(&SetThermal) SetThermal;
  __typeof__(&PrintRep) PrintRep;
  __typeof__(&SetMessageHandler) SetMessageHandler;
} api;

static int messages;
static void KOLVEX_API Message(const char* text) {
  fprintf(stderr, "%s\n", text);
  ++messages;
}

#ifdef _WIN32
static double Seconds(void) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return (double)now.QuadPart / (double)frequency.QuadPart;
}
static long PeakKiB(void) {
  PROCESS_MEMORY_COUNTERS counters;
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
  return (long)(counters.PeakWorkingSetSize / 1024);
}
static void* Load(const char* path, const char* name) {
  static HMODULE library;
  if (!library) library = LoadLibraryA(path);
  return library ? (void*)(void (*)(void))GetProcAddress(library, name) : NULL;
}
#else
static double Seconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}
/* The peak of this program's own memory: getrusage's would start from the
 * size of the process that forked it, which keeps it across exec. */
static long PeakKiB(void) {
  FILE* status = fopen("/proc/self/status", "r");
  char line[256];
  long kib = -1;
  while (status && fgets(line, sizeof line, status))
    if (sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  if (status) fclose(status);
  if (kib >= 0) return kib;
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}
static void* Load(const char* path, const char* name) {
  static void* library;
  if (!library) library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  return library ? dlsym(library, name) : NULL;
}
#endif

#define BIND(fn) ((*(void**)& api.fn = Load(path, #fn)) != NULL)

int main(int argc, char** argv) {
  const double start = Seconds();
  if (argc != 6) {
    fprintf(stderr, "usage: invoice_host LIBRARY DEF LINES FORMAT OUT\n");
    return 2;
  }
  const char* path = argv[1];
  if (!(BIND(InitReport) && BIND(FindBand) && BIND(AgrItem) && BIND(ExportRep) && BIND(LastError) &&
        BIND(SetCodePage) && BIND(SetPrinter) && BIND(SetThermal) && BIND(PrintRep) &&
        BIND(SetMessageHandler))) {
    fprintf(stderr, "cannot load %s or an export of it\n", path);
    return 1;
  }
  const long long lines = atoll(argv[3]);
  api.SetCodePage(65001); /* the definition and these texts are UTF-8 */
  api.InitReport(argv[2], NULL);
  const int header = api.FindBand("CABECERA"), line = api.FindBand("LINEA");
  const int lot = api.FindBand("LOTE");
  api.AgrItem(header, 0, "Comercial Ejemplo S.A.");
  api.AgrItem(header, 1, "Cliente: Distribuciones del Norte");
  char code[32], description[64];
  for (long long i = 1; i <= lines; ++i) {
    snprintf(code, sizeof code, "A%lld", 100000 + i);
    snprintf(description, sizeof description, "Articulo de prueba numero %lld", i);
    api.AgrItem(line, 0, code);
    api.AgrItem(line, 1, description);
    api.AgrItem(line, 2, "3");
    api.AgrItem(line, 3, "12.50");
    api.AgrItem(line, 4, "37.50");
    if (i % 10 == 0) api.AgrItem(lot, 0, "Lote L-2026-12");
  }
  api.AgrItem(api.FindBand("TOTALES"), 0, "TOTAL 123,456.00");
  const long filled = PeakKiB();
  int pages = 0;
  if (strcmp(argv[4], "print") == 0) {
    api.SetMessageHandler(Message);
    api.SetThermal(-1, 0);
    api.SetPrinter(argv[5]);
    api.PrintRep();
    if (messages > 0) return 1;
  } else {
    pages = api.ExportRep(argv[5], argv[4]);
  }
  if (strcmp(argv[4], "print") != 0 && pages <= 0) {
    char error[512];
    api.LastError(error, sizeof error);
    fprintf(stderr, "export failed: %s\n", error);
    return 1;
  }
  printf("pages=%d ms=%.1f peak_kib=%ld filled_kib=%ld\n", pages, (Seconds() - start) * 1000,
         PeakKiB(), filled);
  return 0;
}
