/* A host that drives whole documents through Kolvex: it reads a definition
 * and a data file, fills the document with AgrItem, and exports, prints or
 * previews it. The same source builds for Windows (run under Wine) and for
 * Linux, so both builds can be fed exactly the same document.
 *
 *   report_host LIBRARY export DEF DATA OUT FORMAT TITLE
 *   report_host LIBRARY print DEF DATA TITLE [MASK]
 *   report_host LIBRARY preview DEF DATA TITLE SHOWN CLOSE
 *   report_host LIBRARY cycles DEF DATA TITLE COUNT [MASK]
 *   report_host LIBRARY messagebox
 *   report_host LIBRARY modules DEF DATA OUT
 *
 * DATA holds one value per line, "BAND|ITEM|VALUE" in UTF-8; lines that
 * begin with '#' are comments. Messages of the library are printed as
 * "message: TEXT" lines. The exit status is 0 when the command did what it
 * should and no message came, 1 otherwise, 2 for bad usage. */
#ifdef _WIN32
#include <windows.h>
/* Needs the types of windows.h. */
#include <tlhelp32.h>
#undef SetPrinter
#else
#include <dlfcn.h>
#endif

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kolvex.h"

static struct {
  __typeof__(&InitReport) InitReport;
  __typeof__(&FindBand) FindBand;
  __typeof__(&FindItem) FindItem;
  __typeof__(&AgrItem) AgrItem;
  __typeof__(&PrintRep) PrintRep;
  __typeof__(&PreviewRep) PreviewRep;
  __typeof__(&ExportRep) ExportRep;
  __typeof__(&SetPrinter) SetPrinter;
  __typeof__(&SetMessageHandler) SetMessageHandler;
  __typeof__(&LastError) LastError;
  __typeof__(&SetCodePage) SetCodePage;
  __typeof__(&PrinterName) PrinterName;
} api;

static int g_messages;

static void KOLVEX_API OnMessage(const char* text) {
  ++g_messages;
  printf("message: %s\n", text ? text : "(null)");
  fflush(stdout);
}

#ifdef _WIN32
typedef HMODULE Library;
static Library Open(const char* path) { return LoadLibraryA(path); }
static void* Symbol(Library library, const char* name) {
  return (void*)(void (*)(void))GetProcAddress(library, name);
}
#else
typedef void* Library;
static Library Open(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
static void* Symbol(Library library, const char* name) { return dlsym(library, name); }
#endif

#define BIND(fn) ((*(void**)& api.fn = Symbol(library, #fn)) != NULL)

static int Load(const char* path) {
  Library library = Open(path);
  if (!library) {
    fprintf(stderr, "cannot load %s\n", path);
    return 0;
  }
  if (!(BIND(InitReport) && BIND(FindBand) && BIND(FindItem) && BIND(AgrItem) && BIND(PrintRep) &&
        BIND(PreviewRep) && BIND(ExportRep) && BIND(SetPrinter) && BIND(SetMessageHandler) &&
        BIND(LastError) && BIND(SetCodePage) && BIND(PrinterName))) {
    fprintf(stderr, "%s lacks an export\n", path);
    return 0;
  }
  return 1;
}

/* Starts the report and gives it every value of the data file, in order. */
static int Fill(const char* definition, const char* data, const char* title) {
  api.SetCodePage(65001);
  api.InitReport(definition, title);
  FILE* f = fopen(data, "rb");
  if (!f) {
    fprintf(stderr, "cannot read %s\n", data);
    return 0;
  }
  char line[4096];
  int ok = 1;
  while (fgets(line, sizeof line, f)) {
    line[strcspn(line, "\r\n")] = '\0';
    if (line[0] == '#' || line[0] == '\0') continue;
    char* item = strchr(line, '|');
    char* value = item ? strchr(item + 1, '|') : NULL;
    if (!value) {
      fprintf(stderr, "bad data line: %s\n", line);
      ok = 0;
      continue;
    }
    *item++ = '\0';
    *value++ = '\0';
    int band = api.FindBand(line);
    int index = band < 0 ? -1 : api.FindItem(band, item);
    if (index < 0) {
      fprintf(stderr, "no item %s|%s\n", line, item);
      ok = 0;
      continue;
    }
    api.AgrItem(band, index, value);
  }
  fclose(f);
  return ok;
}

#ifdef _WIN32
/* GDI objects of this process, and how many of each type (OBJ_PEN and on)
 * in `kinds`. Wine answers 0 to GetGuiResources; its handles with a zero high
 * word match any object of that index, so they are counted one by one there. */
static unsigned long GdiObjects(char* kinds, size_t size) {
  unsigned long byType[16] = {0};
  unsigned long counted = 0;
  for (UINT_PTR index = 1; index < 0x10000; ++index) {
    DWORD type = GetObjectType((HGDIOBJ)index);
    if (!type) continue;
    ++counted;
    ++byType[type < 16 ? type : 0];
  }
  kinds[0] = '\0';
  for (int type = 0; type < 16; ++type) {
    size_t used = strlen(kinds);
    if (byType[type] && used < size)
      snprintf(kinds + used, size - used, " %d:%lu", type, byType[type]);
  }
  unsigned long reported = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  return reported > 0 ? reported : counted;
}

/* Lets the system finish what it does behind windows that have gone (Wine
 * frees their regions from the queue), so that only objects still held count. */
static void Settle(void) {
  for (int i = 0; i < 20; ++i) {
    MSG message;
    while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Sleep(25);
  }
}

/* The threads of this process. */
static int Threads(void) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  int count = 0;
  THREADENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  CloseHandle(snapshot);
  return count;
}

static int FileExists(const char* path) {
  return path && path[0] && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

/* The preview is closed from a timer of the host's thread, which the
 * preview's own loop dispatches: once it is on screen the SHOWN file is
 * written, and once the CLOSE file exists (or at once without one) the
 * window gets WM_CLOSE, as a click on its close box gives it. */
static const char* g_shown;
static const char* g_close;
static int g_sawPreview;
static DWORD g_openedAt;

static void CALLBACK CloseWhenSeen(HWND window, UINT message, UINT_PTR id, DWORD now) {
  (void)window;
  (void)message;
  (void)id;
  HWND preview = FindWindowW(L"KolvexVistaPrevia", NULL);
  if (!preview || !IsWindowVisible(preview)) return;
  if (!g_sawPreview) {
    g_sawPreview = 1;
    g_openedAt = now;
    if (g_shown) {
      FILE* f = fopen(g_shown, "wb");
      if (f) {
        fputs("shown\n", f);
        fclose(f);
      }
    }
  }
  /* Left open a moment, so that the pages are painted; never left for ever. */
  if ((g_close && !FileExists(g_close) && now - g_openedAt < 120000) || now - g_openedAt < 300)
    return;
  PostMessageW(preview, WM_CLOSE, 0, 0);
}

/* The system DLLs that only printing, the preview and its dialogs need, as
 * "name:yes|no" for whether each is in the process now. */
static const char* LoadedOnNeed(void) {
  static char text[128];
  static const wchar_t* const names[] = {L"winspool.drv", L"comdlg32.dll", L"comctl32.dll"};
  static const char* const shown[] = {"winspool.drv", "comdlg32.dll", "comctl32.dll"};
  text[0] = '\0';
  for (int i = 0; i < 3; ++i) {
    size_t used = strlen(text);
    snprintf(text + used, sizeof text - used, "%s%s:%s", i ? " " : "", shown[i],
             GetModuleHandleW(names[i]) ? "yes" : "no");
  }
  return text;
}

static int Preview(const char* shown, const char* close) {
  g_shown = shown;
  g_close = close;
  g_sawPreview = 0;
  UINT_PTR timer = SetTimer(NULL, 0, 100, CloseWhenSeen);
  api.PreviewRep();
  KillTimer(NULL, timer);
  if (!g_sawPreview) printf("the preview window was never seen\n");
  return g_sawPreview;
}
#endif

static int Usage(void) {
  fprintf(stderr,
          "usage: report_host LIBRARY export DEF DATA OUT FORMAT TITLE\n"
          "       report_host LIBRARY print DEF DATA TITLE [MASK]\n"
          "       report_host LIBRARY preview DEF DATA TITLE SHOWN CLOSE\n"
          "       report_host LIBRARY cycles DEF DATA TITLE COUNT [MASK]\n"
          "       report_host LIBRARY messagebox\n"
          "       report_host LIBRARY modules DEF DATA OUT\n");
  return 2;
}

int main(int argc, char** argv) {
  setvbuf(stdout, NULL, _IONBF, 0);
#ifdef _WIN32
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
#endif
  if (argc < 3) return Usage();
  const char* command = argv[2];
  if (!Load(argv[1])) return 1;
  KolvexMessageHandler handler = OnMessage;

  if (strcmp(command, "export") == 0 && argc == 8) {
    api.SetMessageHandler(handler);
    if (!Fill(argv[3], argv[4], argv[7])) return 1;
    int pages = api.ExportRep(argv[5], argv[6]);
    printf("pages: %d\n", pages);
    return pages > 0 && g_messages == 0 ? 0 : 1;
  }
  if (strcmp(command, "print") == 0 && (argc == 6 || argc == 7)) {
    api.SetMessageHandler(handler);
    if (!Fill(argv[3], argv[4], argv[5])) return 1;
    if (argc == 7) api.SetPrinter(argv[6]);
    api.PrintRep();
    printf("printed\n");
    return g_messages == 0 ? 0 : 1;
  }
#ifdef _WIN32
  if (strcmp(command, "preview") == 0 && argc == 8) {
    api.SetMessageHandler(handler);
    if (!Fill(argv[3], argv[4], argv[5])) return 1;
    Settle();
    int before = Threads();
    int seen = Preview(argv[6], argv[7]);
    Settle();
    int after = Threads();
    printf("preview closed\nthreads: %d before, %d after\n", before, after);
    if (g_messages) {
      char error[512] = "";
      api.LastError(error, sizeof error);
      printf("last error: %s\n", error);
    }
    return seen && g_messages == 0 && after <= before ? 0 : 1;
  }
  if (strcmp(command, "cycles") == 0 && (argc == 7 || argc == 8)) {
    api.SetMessageHandler(handler);
    if (!Fill(argv[3], argv[4], argv[5])) return 1;
    if (argc == 8) api.SetPrinter(argv[7]);
    int count = atoi(argv[6]);
    int ok = 1;
    /* A few of each first: what the library makes once and keeps is not a leak. */
    for (int i = 0; i < 3 && ok; ++i) {
      api.PrintRep();
      ok &= Preview(NULL, NULL);
    }
    char kindsBefore[256], kindsAfter[256];
    Settle();
    unsigned long before = GdiObjects(kindsBefore, sizeof kindsBefore);
    for (int i = 0; i < count && ok && g_messages == 0; ++i) {
      api.PrintRep();
      ok &= Preview(NULL, NULL);
    }
    Settle();
    unsigned long after = GdiObjects(kindsAfter, sizeof kindsAfter);
    /* Wine keeps a cache of window DCs, each with its region, that may grow by
     * one now and then; an object left behind by a print or a preview would
     * come back with every one of them. */
    const unsigned long kSystemCaches = 4;
    printf("gdi objects: %lu before (type:count%s), %lu after %d prints and previews (%s)\n",
           before, kindsBefore, after, count, kindsAfter + 1);
    return ok && g_messages == 0 && after <= before + kSystemCaches ? 0 : 1;
  }
  if (strcmp(command, "modules") == 0 && argc == 6) {
    /* Loaded only as each call comes to need them, never with the library. */
    printf("after load: %s\n", LoadedOnNeed());
    api.SetMessageHandler(handler);
    if (!Fill(argv[3], argv[4], "modules")) return 1;
    int pages = api.ExportRep(argv[5], "pdf");
    printf("after pdf: %s (pages: %d)\n", LoadedOnNeed(), pages);
    char name[256] = "", error[256] = "";
    int length = api.PrinterName(0, name, sizeof name);
    if (length < 0) api.LastError(error, sizeof error);
    printf("after printer list: %s\n", LoadedOnNeed());
    printf("printer list: %s\n", length < 0 ? error : name);
    return pages > 0 && g_messages == 0 ? 0 : 1;
  }
  if (strcmp(command, "messagebox") == 0 && argc == 3) {
    /* No handler: the message goes to a box, which the test closes. */
    api.SetMessageHandler(NULL);
    api.InitReport(NULL, NULL);
    api.AgrItem(7, 7, "x");
    char text[128] = "";
    api.LastError(text, sizeof text);
    printf("returned: %s\n", text);
    return strcmp(text, "ERROR: Item no existe (7 , 7)") == 0 ? 0 : 1;
  }
#endif
  return Usage();
}
