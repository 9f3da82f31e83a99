/* A Win32 host that loads Kolvex.dll at run time as point-of-sale hosts do,
 * resolving every export by name and by ordinal, and drives the library
 * through its C interface. Usage: host_test.exe [path of Kolvex.dll [hostile files' folder]]
 * Prints one "N passed, M failed" line; exits non-zero on any failure. */
#include <windows.h>
#include <winspool.h>
/* The spooler's SetPrinter macro would rename the library's export. */
#undef SetPrinter

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "kolvex.h"

/* Every Check adds to g_passed or g_failed, and main turns the two into the exit code: 0 needs no
   failure and at least one pass. g_skipped counts whole tests left out and does not change that
   code. Plain ints are enough because the handlers and the export thread run no Check; only the
   main thread counts. */
static int g_passed;
static int g_failed;
static int g_skipped;

/* A failed check is printed and counted but does not stop the test, so a caller that cannot go on
   must return or continue by itself. The arguments after the format are evaluated on success too,
   so they must be valid in both cases. */
static void Check(int ok, const char* format, ...) {
  if (ok) {
    ++g_passed;
    return;
  }
  ++g_failed;
  va_list args;
  va_start(args, format);
  printf("FAIL: ");
  vprintf(format, args);
  printf("\n");
  va_end(args);
  fflush(stdout);
}

/* The description is passed as an argument to %s, never as the format, so a percent sign in it is
   printed as it stands. Results of type int widen to long without loss. */
static void CheckInt(long got, long want, const char* what) {
  Check(got == want, "%s: got %ld, want %ld", what, got, want);
}

/* Both texts go straight to strcmp, so neither may be NULL and a buffer must be terminated before
   it comes here. Callers therefore zero their buffers or let the library write a terminator first. */
static void CheckText(const char* got, const char* want, const char* what) {
  Check(strcmp(got, want) == 0, "%s: got \"%s\", want \"%s\"", what, got, want);
}

/* ---- The library, resolved at run time with the header's own types. ---- */

static struct {
  /* Taking each pointer's type from the header's own declaration keeps the calls below in step
     with it: a changed parameter or calling convention shows when this host is compiled.
     __typeof__ does not evaluate its operand, so no import of the library is needed. Keep nothing
     but function pointers here, as LoadKolvex walks the struct as an array of pointers. */
  __typeof__(&AbrirCaja) AbrirCaja;
  __typeof__(&PrintRep) PrintRep;
  __typeof__(&PreviewRep) PreviewRep;
  __typeof__(&NewRep) NewRep;
  __typeof__(&AgrItem) AgrItem;
  __typeof__(&ItemInfo) ItemInfo;
  __typeof__(&FindItem) FindItem;
  __typeof__(&ItemCount) ItemCount;
  __typeof__(&FindBand) FindBand;
  __typeof__(&InitReport) InitReport;
  __typeof__(&SetPrinter) SetPrinter;
  __typeof__(&SetPage) SetPage;
  __typeof__(&SetFont) SetFont;
  __typeof__(&ExportRep) ExportRep;
  __typeof__(&SetMessageHandler) SetMessageHandler;
  __typeof__(&LastError) LastError;
  __typeof__(&SetCodePage) SetCodePage;
  __typeof__(&CheckReport) CheckReport;
  __typeof__(&LastWarnings) LastWarnings;
  __typeof__(&SetStrict) SetStrict;
} api;

/* A name resolved into api needs a row here, or Resolve fails it. The ordinals are written out
   because they are a contract with hosts that link by number, and they have gaps: 18 is followed
   by 21, and 21 by 23, so a row's position says nothing about its ordinal. */
static const struct {
  const char* name;
  int ordinal;
} kExports[] = {
    {"AbrirCaja", 1},    {"PrintRep", 2},     {"PreviewRep", 3},         {"NewRep", 4},
    {"AgrItem", 5},      {"ItemInfo", 6},     {"FindItem", 7},           {"ItemCount", 8},
    {"FindBand", 9},     {"InitReport", 10},  {"SetPrinter", 11},        {"SetPage", 12},
    {"SetFont", 13},     {"ExportRep", 14},   {"SetMessageHandler", 15}, {"LastError", 16},
    {"SetCodePage", 17}, {"CheckReport", 18}, {"LastWarnings", 21},      {"SetStrict", 23},
};

/* LoadKolvex sets this before the first RESOLVE, since Resolve reads it. The addresses in api
   point into this module and are good only until main frees it. */
static HMODULE g_library;

/* Resolves one export by name and by ordinal; both must give the same code. */
static FARPROC Resolve(const char* name) {
  for (size_t i = 0; i < sizeof kExports / sizeof kExports[0]; ++i) {
    if (strcmp(kExports[i].name, name) != 0) continue;
    FARPROC byName = GetProcAddress(g_library, name);
    /* MAKEINTRESOURCEA puts the ordinal in the low word of a pointer whose high part is zero,
       which is how GetProcAddress tells a number from a name. */
    FARPROC byOrdinal = GetProcAddress(g_library, MAKEINTRESOURCEA(kExports[i].ordinal));
    Check(byName != NULL, "%s is exported by name", name);
    Check(byOrdinal != NULL, "ordinal %d is exported", kExports[i].ordinal);
    /* Two lookups that both failed would compare equal here, so the two checks above are what
       prove that the export exists. */
    Check(byName == byOrdinal, "%s and ordinal %d give the same address", name,
          kExports[i].ordinal);
    return byName;
  }
  /* Reached when no row matches the name, which means the table and the RESOLVE list have drifted
     apart. The NULL then makes LoadKolvex refuse the library. */
  Check(0, "%s is in the table of exports", name);
  return NULL;
}

/* Through void (*)(void), the one cast between function types that GCC accepts silently. */
#define RESOLVE(fn) (api.fn = (__typeof__(api.fn))(void (*)(void))Resolve(#fn))

/* Returns 1 only when the library is loaded and every slot of api is filled. All names are
   resolved before any slot is looked at, so one run reports all the missing exports and not just
   the first. On 0 main runs no test, but the failed checks still give a non-zero exit code. */
static int LoadKolvex(const char* path) {
  g_library = LoadLibraryA(path);
  Check(g_library != NULL, "LoadLibraryA(%s), error %lu", path, GetLastError());
  if (!g_library) return 0;
  RESOLVE(AbrirCaja);
  RESOLVE(PrintRep);
  RESOLVE(PreviewRep);
  RESOLVE(NewRep);
  RESOLVE(AgrItem);
  RESOLVE(ItemInfo);
  RESOLVE(FindItem);
  RESOLVE(ItemCount);
  RESOLVE(FindBand);
  RESOLVE(InitReport);
  RESOLVE(SetPrinter);
  RESOLVE(SetPage);
  RESOLVE(SetFont);
  RESOLVE(ExportRep);
  RESOLVE(SetMessageHandler);
  RESOLVE(LastError);
  RESOLVE(SetCodePage);
  RESOLVE(CheckReport);
  RESOLVE(LastWarnings);
  RESOLVE(SetStrict);
  /* The struct is read as an array of void*, which works because its members are all function
     pointers and on Windows these have the size of a data pointer. A member of another kind would
     break both the count and the NULL test. */
  void** slots = (void**)&api;
  for (size_t i = 0; i < sizeof api / sizeof(void*); ++i)
    if (!slots[i]) return 0;
  return 1;
}

/* ---- Messages: captured by the host's handler, so no box is ever shown. ---- */

static char g_message[512];
/* Counts the messages since the last ForgetMessages, while g_message keeps only the latest text. A
   test that expects one message has to look at the count as well, or a second message would hide
   the first. */
static int g_messages;

/* The text is copied, so the checks can read it after the library's call has returned; anything
   beyond 511 characters is cut. KOLVEX_API gives the function the calling convention the library
   expects of a handler. */
static void KOLVEX_API OnMessage(const char* text) {
  ++g_messages;
  snprintf(g_message, sizeof g_message, "%s", text ? text : "(null)");
}

/* Call this just before the step under test, so that the count covers that step alone. The text is
   emptied too, so an old message cannot pass for a new one. */
static void ForgetMessages(void) {
  g_messages = 0;
  g_message[0] = '\0';
}

static void CheckNoMessage(const char* what) {
  Check(g_messages == 0, "%s shows no message, got %d (last \"%s\")", what, g_messages, g_message);
}

/* The count is compared first: the text alone would also match when the same message came twice. */
static void CheckOneMessage(const char* want, const char* what) {
  CheckInt(g_messages, 1, what);
  CheckText(g_message, want, what);
}

/* ---- Files. ---- */

static int WriteFileBytes(const char* path, const void* bytes, size_t count) {
  /* Binary mode matters: the definitions carry their own \r\n and the pictures hold arbitrary
     bytes, and text mode would turn each \n into two bytes. An existing file is emptied first. */
  FILE* f = fopen(path, "wb");
  if (!f) return 0;
  size_t written = fwrite(bytes, 1, count, f);
  /* fclose comes first in the condition so that the file is closed even after a short write. It is
     also where a failure to flush the buffered bytes shows up. */
  return fclose(f) == 0 && written == count;
}

/* The file's content, up to size bytes; -1 when it cannot be read. */
static long ReadFileBytes(const char* path, char* out, size_t size) {
  FILE* f = fopen(path, "rb");
  if (!f) return -1;
  /* No terminator is added, so callers compare with memcmp and the returned count. They pass a
     buffer larger than the content they expect, because a file that grew would otherwise read back
     as correct. */
  size_t n = fread(out, 1, size, f);
  fclose(f);
  return (long)n;
}

/* True for a folder as well as for a file, since both have attributes. */
static int FileExists(const char* path) {
  return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

/* ---- Cash drawer. ---- */

static void TestCashDrawer(void) {
  static const char kOriginal[] = "ABCDEFGH";
  /* The third byte is zero, so the length must come from the count given to AbrirCaja; code that
     used strlen on this text would send two bytes instead of five. */
  static const char kPulse[] = "\x1bp\x00\x19\xfa";
  /* Rows whose file exists start from ABCDEFGH. Sending 5 bytes replaces A to E and leaves FGH;
     two calls of 3 bytes leave DEFGH, because the second call starts again at the front and does
     not append. Letters after a hex escape are written as \x46 or \x44 because D, E and F are hex
     digits and would be read as part of the escape before them. */
  static const struct {
    const char* what;
    const char* device;
    int exists;   /* the file is there before the call */
    int heldOpen; /* another handle keeps it open, sharing it for reading and writing */
    int count;    /* bytes of kPulse to send */
    int calls;    /* calls in a row */
    int result;
    const char* after; /* the file's 8 bytes afterwards, NULL when it must not exist */
  } kCases[] = {
      {"pulse overwrites the first bytes", "drawer.bin", 1, 0, 5, 1, 1, "\x1bp\x00\x19\xfa\x46GH"},
      {"no bytes opens and closes", "drawer.bin", 1, 0, 0, 1, 1, "ABCDEFGH"},
      {"two calls in a row", "drawer.bin", 1, 0, 3, 2, 1, "\x1bp\x00\x44\x45\x46GH"},
      {"device held open elsewhere", "drawer.bin", 1, 1, 3, 1, -1, "ABCDEFGH"},
      {"missing file is not created", "missing.bin", 0, 0, 3, 1, -1, NULL},
      {"port that does not exist", "COM9", 0, 0, 3, 1, -1, NULL},
      {"port that does not exist, in lower case with a colon", "com9:", 0, 0, 3, 1, -1, NULL},
      {"port that does not exist, by its device path", "\\\\.\\COM9", 0, 0, 3, 1, -1, NULL},
      {"no device name", NULL, 0, 0, 3, 1, -1, NULL},
  };
  for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
    const char* device = kCases[i].device;
    int isFile = device && strstr(device, ".bin") != NULL; /* the others are ports */
    /* A file left by an earlier run would make the missing-file row open something, so it is
       removed before each case. Ports are not files and are left alone, here and after the call. */
    if (isFile) DeleteFileA(device);
    if (kCases[i].exists && !WriteFileBytes(device, kOriginal, 8)) {
      Check(0, "%s: cannot prepare %s", kCases[i].what, device);
      continue;
    }
    HANDLE holder = INVALID_HANDLE_VALUE;
    /* The holder shares, so only the library's own share mode 0 can refuse the open. */
    if (kCases[i].heldOpen)
      holder = CreateFileA(device, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    for (int call = 0; call < kCases[i].calls; ++call) {
      char what[128];
      snprintf(what, sizeof what, "AbrirCaja, %s, call %d", kCases[i].what, call + 1);
      CheckInt(api.AbrirCaja(device, kPulse, kCases[i].count), kCases[i].result, what);
    }
    /* The holder does not share deletion, so it has to be closed before DeleteFileA below can
       remove the file. */
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
    if (!isFile) continue;
    char content[16] = {0};
    /* The buffer has room for 16 bytes although 8 are expected, so data appended to the file would
       show as a count other than 8. */
    long n = ReadFileBytes(device, content, sizeof content);
    if (kCases[i].after) {
      Check(n == 8 && memcmp(content, kCases[i].after, 8) == 0,
            "AbrirCaja, %s: the file holds its 8 bytes with the data in front (%ld bytes)",
            kCases[i].what, n);
    } else {
      Check(!FileExists(device), "AbrirCaja, %s: no file was created", kCases[i].what);
    }
    DeleteFileA(device);
  }
}

/* Each way a drawer's device cannot be opened is named in LastError, in the
 * words ExportRep uses for a device; the result stays -1. */
static void TestCashDrawerSaysWhy(void) {
  static const char kOriginal[] = "ABCDEFGH";
  /* 300 characters is the length the message must state, while it quotes only the first 60
     followed by three dots. The expected text is built with the same cut. */
  char longName[301], longText[160];
  memset(longName, 'a', 300);
  longName[300] = 0;
  snprintf(longText, sizeof longText,
           "ERROR: El nombre del dispositivo es demasiado largo (300 caracteres): %.60s...",
           longName);
  static const char kHeld[] = "drawer-held.bin";
  if (!WriteFileBytes(kHeld, kOriginal, 8)) {
    Check(0, "AbrirCaja's reasons: cannot prepare %s", kHeld);
    return;
  }
  HANDLE holder = CreateFileA(kHeld, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  /* This table cannot be static: its last row points at longName and longText, which are local
     arrays filled at run time. The row for kHeld relies on the holder opened above still being
     open during the loop. */
  const struct {
    const char* device;
    const char* error;
  } kCases[] = {
      {NULL, "ERROR: Falta el nombre del dispositivo"},
      {"", "ERROR: Falta el nombre del dispositivo"},
      {"missing.bin", "ERROR: No existe el dispositivo missing.bin"},
      {"COM9", "ERROR: No existe el dispositivo COM9"},
      {".", "ERROR: . es una carpeta, no un dispositivo"},
      {kHeld, "ERROR: El dispositivo drawer-held.bin esta ocupado por otro programa"},
      {longName, longText},
  };
  for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
    char what[96], buffer[512] = {0};
    snprintf(what, sizeof what, "AbrirCaja's reason for %.40s", kCases[i].error);
    CheckInt(api.AbrirCaja(kCases[i].device, "x", 1), -1, what);
    api.LastError(buffer, sizeof buffer);
    CheckText(buffer, kCases[i].error, what);
  }
  /* With the holder gone the same file must open, which shows that the refusal came from the other
     handle and not from the file. The LastError check after it shows that a successful call clears
     the reason left by the failed ones. */
  CloseHandle(holder);
  char buffer[64] = {0};
  CheckInt(api.AbrirCaja(kHeld, "x", 1), 1, "AbrirCaja once the holder let go");
  CheckInt(api.LastError(buffer, sizeof buffer), 0, "LastError after a drawer that opened");
  DeleteFileA(kHeld);
}

/* A device that stops taking data, as a pipe nobody reads: AbrirCaja gives
 * up within its bound (ten seconds without a byte taken), says so, and
 * returns what closing returned. */
static void TestCashDrawerStall(void) {
  static const char kPipe[] = "\\\\.\\pipe\\kolvex-drawer-stall";
  /* The pipe buffers about 4096 bytes and this test never reads from it, so a longer write has to
     stall. The handle stays open until the end, because closing it would break the pipe and give a
     different error. */
  HANDLE pipe = CreateNamedPipeA(kPipe, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096,
                                 4096, 0, NULL);
  if (pipe == INVALID_HANDLE_VALUE) {
    Check(0, "AbrirCaja to a pipe nobody reads: cannot make the pipe (%lu)", GetLastError());
    return;
  }
  /* One mebibyte is far more than the pipe's buffer takes. It is static because an array of this
     size would use up the usual default stack of a Windows thread. */
  static char data[1 << 20];
  memset(data, 'p', sizeof data);
  const DWORD start = GetTickCount();
  CheckInt(api.AbrirCaja(kPipe, data, (int32_t)sizeof data), 1,
           "AbrirCaja to a pipe nobody reads returns the close's result");
  const DWORD took = GetTickCount() - start;
  /* The lower bound sits a second under the ten-second limit to allow for coarse ticks, and the
     upper one catches a limit that is waited out twice. The unsigned subtraction stays right even
     if GetTickCount wraps between the two readings. */
  Check(took >= 9000 && took < 20000, "AbrirCaja to a pipe nobody reads took %lu ms", took);
  char buffer[512] = {0}, expected[256];
  api.LastError(buffer, sizeof buffer);
  snprintf(expected, sizeof expected,
           "ERROR: El dispositivo %s no acepta datos: no tomo ningun byte en 10 segundos", kPipe);
  /* Only the start of the message is compared, so the library may add details after the ten
     seconds. */
  Check(strncmp(buffer, expected, strlen(expected)) == 0, "AbrirCaja's stall is named: %s", buffer);
  CloseHandle(pipe);
}

/* Every byte value to a file named by its whole path: WriteFile adds
 * nothing (no newline becomes two bytes) and the bytes land at the start. */
static void TestCashDrawerBytes(void) {
  char path[MAX_PATH];
  /* A return value of zero is a failure, and one not below the buffer's size means the path did
     not fit; in both cases path cannot be used. */
  DWORD length = GetFullPathNameA("drawer-bytes.bin", sizeof path, path, NULL);
  if (length == 0 || length >= sizeof path) {
    Check(0, "AbrirCaja, every byte value: no full path for the file");
    return;
  }
  char all[256], before[300], after[320];
  /* All 256 values include zero, both line-end characters and 0x1A, the bytes that a text-mode or
     string-based write would change or stop at. */
  for (int i = 0; i < 256; ++i) all[i] = (char)i;
  memset(before, '-', sizeof before);
  if (!WriteFileBytes(path, before, sizeof before)) {
    Check(0, "AbrirCaja, every byte value: cannot prepare %s", path);
    return;
  }
  CheckInt(api.AbrirCaja(path, all, 256), 1, "AbrirCaja, every byte value to a full path");
  long n = ReadFileBytes(path, after, sizeof after);
  /* The file began as 300 dashes, so after 256 bytes are written at the front 300 - 256 = 44
     dashes must remain. The read buffer of 320 would show any growth. */
  Check(n == 300 && memcmp(after, all, 256) == 0 && memcmp(after + 256, before, 44) == 0,
        "AbrirCaja, every byte value: the file holds the 256 bytes as given, then its own 44 "
        "(%ld bytes)",
        n);
  DeleteFileA(path);
}

/* A receipt printer that stops taking data, as a pipe nobody reads:
 * ExportRep gives up within its bound and names the pages that went whole. */
static void TestReceiptPrinterStall(void) {
  static const char kPipe[] = "\\\\.\\pipe\\kolvex-printer-stall";
  static const char kFile[] = "kolvex_rollo.def";
  /* A paper length of 0 lets the roll grow with its content: the 100 rows of 5 mm below make one
     page of about 500 mm, which is why the expected text speaks of 1 page. The file has a single
     band with a single field, so both have index 0. */
  static const char kText[] =
      "MEDIDA MILIMETROS\nPAPEL 80 0\nTERMICA 203 576\n"
      "BANDA D DETALLE ALTO 5 CAMPO X ANCHO 70 ALTO 5\n";
  if (!WriteFileBytes(kFile, kText, sizeof kText - 1)) {
    Check(0, "cannot write %s", kFile);
    return;
  }
  HANDLE pipe = CreateNamedPipeA(kPipe, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096,
                                 4096, 0, NULL);
  if (pipe == INVALID_HANDLE_VALUE) {
    Check(0, "ExportRep to a pipe nobody reads: cannot make the pipe (%lu)", GetLastError());
    DeleteFileA(kFile);
    return;
  }
  api.InitReport(kFile, NULL);
  /* The rows have to produce more data than the pipe's buffer holds. With too few of them the
     write could end without a stall, and the checks on time and error would fail. */
  for (int i = 0; i < 100; ++i) api.AgrItem(0, 0, "Pan de molde integral  1 x 2.35");
  const DWORD start = GetTickCount();
  CheckInt(api.ExportRep(kPipe, "escpos"), -1, "ExportRep to a pipe nobody reads");
  const DWORD took = GetTickCount() - start;
  Check(took >= 9000 && took < 20000, "ExportRep to a pipe nobody reads took %lu ms", took);
  char buffer[512] = {0}, expected[256];
  api.LastError(buffer, sizeof buffer);
  snprintf(expected, sizeof expected,
           "ERROR: El dispositivo %s no acepta datos: no tomo ningun byte en 10 segundos", kPipe);
  /* The message is checked in two pieces, its start and then the part about the pages, so the text
     between them may vary. */
  Check(strncmp(buffer, expected, strlen(expected)) == 0 &&
            strstr(buffer, "; se enviaron enteras 0 de 1 paginas, la pagina 1 quedo a medias"),
        "ExportRep's stall is named with its pages: %s", buffer);
  ForgetMessages();
  CloseHandle(pipe);
  DeleteFileA(kFile);
}

/* ---- Report definition and directory. ---- */

static const char kDefinitionFile[] = "kolvex_recibo.def";
/* Fields are numbered in the order they are written here, and the tests use those numbers: LOGO is
   item 1 of CABEZA, and LINEAS has items 0 to 2. PRECIO gives FORMATO twice, and kLayout expects
   the first one to count. Changing a band or a field means changing kLayout too. */
static const char kDefinition[] =
    "-- a receipt: a page header, lines and a summary\r\n"
    "TITULO \"Recibo de prueba\"\r\n"
    "MEDIDA MILIMETROS\r\n"
    "PAPEL 80 200\r\n"
    "BANDA CABEZA ENCPAGINA ALTO 12\r\n"
    "  CAMPO TIENDA ANCHO 60 ALTO 5\r\n"
    "  CAMPO LOGO IMAGEN ANCHO 10 ALTO 10\r\n"
    "BANDA LINEAS DETALLE ALTO 5\r\n"
    "  CAMPO CANT ANCHO 10 ALTO 5 FORMATO \"0\"\r\n"
    "  CAMPO ARTICULO ANCHO 40 ALTO 5\r\n"
    "  CAMPO PRECIO ANCHO 20 ALTO 5 FORMATO \"#,##0.00\" FORMATO \"0.0\"\r\n"
    "BANDA TOTALES RESUMEN ALTO 8\r\n"
    "  CAMPO TOTAL ANCHO 20 ALTO 5 FORMATO \"#,##0.00\"\r\n"
    "  CAMPO RAYA FIGURA TIPO LINEAHOR ANCHO 70 ALTO 1\r\n";

/* Also serves as the first band index out of range, in the lookups and in the message that AgrItem
   must give. */
enum { kBands = 3 };
/* The rows follow the definition, but the band index is the library's choice, so CheckDirectory
   asks for it and stores it under the row's number. Later tests use bandIndex[0] for the header,
   [1] for the lines and [2] for the summary. */
static const struct {
  const char* band;
  const char* items[3];
  const char* formats[3]; /* NULL: the format buffer stays untouched */
} kLayout[kBands] = {
    {"CABEZA", {"TIENDA", "LOGO", NULL}, {NULL, NULL, NULL}},
    {"LINEAS", {"CANT", "ARTICULO", "PRECIO"}, {"0", NULL, "#,##0.00"}},
    {"TOTALES", {"TOTAL", "RAYA", NULL}, {"#,##0.00", NULL, NULL}},
};

/* Needs the limit of 3 as well as the NULL test, because LINEAS fills all three places and has no
   NULL to stop at. */
static int ItemsOf(int layoutBand) {
  int n = 0;
  while (n < 3 && kLayout[layoutBand].items[n]) ++n;
  return n;
}

/* Checks the whole directory of the report that kDefinition makes; fills in the band indexes. */
static void CheckDirectory(const char* how, int bandIndex[kBands]) {
  int seen[kBands] = {0};
  char what[160];
  for (int b = 0; b < kBands; ++b) {
    bandIndex[b] = api.FindBand(kLayout[b].band);
    snprintf(what, sizeof what, "%s: FindBand(%s) is a band index", how, kLayout[b].band);
    Check(bandIndex[b] >= 0 && bandIndex[b] < kBands, "%s, got %d", what, bandIndex[b]);
    /* An index out of range would read outside seen and make the checks that follow meaningless,
       so the rest of this band is left out. */
    if (bandIndex[b] < 0 || bandIndex[b] >= kBands) continue;
    /* The increment comes after the test: the first use of an index sees 0 and passes, a second
       sees 1 and fails. That catches two band names being given the same index. */
    Check(!seen[bandIndex[b]]++, "%s: band index %d given twice", how, bandIndex[b]);
    snprintf(what, sizeof what, "%s: ItemCount(%s)", how, kLayout[b].band);
    CheckInt(api.ItemCount(bandIndex[b]), ItemsOf(b), what);
    for (int i = 0; i < ItemsOf(b); ++i) {
      const char* item = kLayout[b].items[i];
      snprintf(what, sizeof what, "%s: FindItem(%s, %s)", how, kLayout[b].band, item);
      CheckInt(api.FindItem(bandIndex[b], item), i, what);
      char name[256], format[256];
      memset(name, 0, sizeof name);
      /* The mark tells a buffer the library left alone from one it filled with an empty text; a
         field without a format must leave it as it was. */
      strcpy(format, "untouched");
      snprintf(what, sizeof what, "%s: ItemInfo(%s, %d)", how, kLayout[b].band, i);
      CheckInt(api.ItemInfo(bandIndex[b], i, name, format), 0, what);
      CheckText(name, item, what);
      CheckText(format, kLayout[b].formats[i] ? kLayout[b].formats[i] : "untouched", what);
    }
  }
}

/* Must run before the first InitReport of the process, as main has it. Lookups are expected to
   answer -1, and the calls that return nothing must do so without a message. */
static void TestNothingBeforeAnyReport(void) {
  ForgetMessages();
  char name[256] = "", format[256] = "";
  CheckInt(api.FindBand("LINEAS"), -1, "FindBand before InitReport");
  CheckInt(api.ItemCount(0), -1, "ItemCount before InitReport");
  CheckInt(api.FindItem(0, "CANT"), -1, "FindItem before InitReport");
  CheckInt(api.ItemInfo(0, 0, name, format), -1, "ItemInfo before InitReport");
  api.AgrItem(0, 0, "1");
  api.NewRep();
  api.SetPage(80.0, 200.0);
  api.SetFont("Arial", 10, 255);
  api.PreviewRep(); /* no report: returns at once, nothing shown */
  api.PrintRep();
  CheckNoMessage("calls before InitReport");
}

/* The same definition is read by its full path and by a relative one, and the whole directory is
   checked each time. The second reading stays loaded, and its band indexes are the ones main hands
   to the tests that follow. */
static void TestInitReportPaths(int bandIndex[kBands]) {
  char fullPath[MAX_PATH];
  DWORD n = GetFullPathNameA(kDefinitionFile, sizeof fullPath, fullPath, NULL);
  Check(n > 2 && n < sizeof fullPath && fullPath[1] == ':', "full path %s has a drive", fullPath);
  const char* paths[] = {fullPath, kDefinitionFile};
  for (size_t i = 0; i < sizeof paths / sizeof paths[0]; ++i) {
    ForgetMessages();
    api.InitReport(paths[i], "Recibo 1");
    CheckNoMessage(paths[i]);
    CheckDirectory(paths[i], bandIndex);
  }
}

/* Misses must answer -1 without disturbing the loaded report. TOTAL is a real field, but of
   another band, so not finding it in LINEAS shows that the search stays within the band. Item 3 is
   the first past the end, as LINEAS has items 0 to 2. */
static void TestLookupMisses(const int bandIndex[kBands]) {
  const int lines = bandIndex[1];
  char name[256], format[256];
  CheckInt(api.FindBand("lineas"), -1, "FindBand compares letter case");
  CheckInt(api.FindBand("LINEA"), -1, "FindBand matches whole names");
  CheckInt(api.FindBand(NULL), -1, "FindBand(NULL)");
  CheckInt(api.ItemCount(-1), -1, "ItemCount(-1)");
  CheckInt(api.ItemCount(kBands), -1, "ItemCount(number of bands)");
  CheckInt(api.FindItem(lines, "precio"), -1, "FindItem compares letter case");
  CheckInt(api.FindItem(lines, "TOTAL"), -1, "FindItem looks only in its band");
  CheckInt(api.FindItem(lines, NULL), -1, "FindItem(NULL)");
  CheckInt(api.FindItem(kBands, "CANT"), -1, "FindItem on a band out of range");
  CheckInt(api.ItemInfo(lines, 3, name, format), -1, "ItemInfo past the last item");
  CheckInt(api.ItemInfo(-1, 0, name, format), -1, "ItemInfo(-1, 0)");
}

static void TestAgrItem(const int bandIndex[kBands]) {
  const int lines = bandIndex[1];
  char buffer[128];

  ForgetMessages();
  api.AgrItem(lines, 0, "2");
  api.AgrItem(lines, 1, "Pan");
  api.AgrItem(lines, 2, NULL);
  /* The bytes are Windows-1252, the code page TestCodePage leaves selected. The letter a is
     written as \x61 because it is a hex digit and would otherwise be taken as part of \xd1. */
  api.AgrItem(bandIndex[0], 0, "Tienda \xd1\x61nd\xfa");
  api.AgrItem(bandIndex[2], 0, "12.50");
  CheckNoMessage("AgrItem of existing items");
  CheckInt(api.LastError(buffer, sizeof buffer), 0, "LastError after a call that went well");

  /* A wrong band and a wrong item give the same message, with the numbers exactly as the caller
     passed them. The rows use indexes directly: 0 and 2 exist whatever order the bands have, no
     band has an item 9, and kBands prints as 3. */
  static const struct {
    int band;
    int item;
    const char* message;
  } kMissing[] = {
      {2, 9, "ERROR: Item no existe (2 , 9)"},
      {-1, 0, "ERROR: Item no existe (-1 , 0)"},
      {kBands, 0, "ERROR: Item no existe (3 , 0)"},
      {0, -1, "ERROR: Item no existe (0 , -1)"},
  };
  for (size_t i = 0; i < sizeof kMissing / sizeof kMissing[0]; ++i) {
    ForgetMessages();
    api.AgrItem(kMissing[i].band, kMissing[i].item, "x");
    CheckOneMessage(kMissing[i].message, "AgrItem of a missing item");
    long length = api.LastError(buffer, sizeof buffer);
    CheckInt(length, (long)strlen(kMissing[i].message), "LastError's length");
    CheckText(buffer, kMissing[i].message, "LastError's text");
  }
  /* The item one past the last of the detail band names the band actually asked for. */
  ForgetMessages();
  api.AgrItem(lines, 3, "x");
  snprintf(buffer, sizeof buffer, "ERROR: Item no existe (%d , 3)", lines);
  CheckOneMessage(buffer, "AgrItem one past the band's last item");
}

/* kText has 29 characters, so a buffer of 30 holds it with its terminator, one of 8 holds seven
   characters, and one of 1 just the terminator. The length returned is that of the full text in
   every case, so a host can ask first and then make a buffer large enough. */
static void TestLastErrorBuffer(void) {
  static const char kText[] = "ERROR: Item no existe (2 , 9)";
  static const struct {
    int size;
    const char* want; /* NULL: the buffer is not written */
  } kCases[] = {{64, kText}, {30, kText}, {8, "ERROR: "}, {1, ""}, {0, NULL}};
  for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
    ForgetMessages();
    api.AgrItem(2, 9, "x");
    char buffer[64];
    /* The fill shows whether anything was written: with size 0 the first byte must still be the
       mark. It also means that the terminator CheckText finds was put there by the library. */
    memset(buffer, '#', sizeof buffer);
    char what[64];
    snprintf(what, sizeof what, "LastError with a buffer of %d", kCases[i].size);
    CheckInt(api.LastError(buffer, kCases[i].size), (long)strlen(kText), what);
    if (kCases[i].want) {
      CheckText(buffer, kCases[i].want, what);
    } else {
      Check(buffer[0] == '#', "%s: nothing written", what);
    }
  }
  /* A NULL buffer still answers the length, even beside a size that is not zero. It also shows
     that reading the error does not clear it. */
  CheckInt(api.LastError(NULL, 16), (long)strlen(kText), "LastError(NULL, 16)");
}

static void TestCodePage(void) {
  /* Each answer is the setting in force before the call, so a step checks the one before it. After
     4242 the next step still answers 28591, which proves the unknown page was not taken. The last
     two steps leave 1252 selected for the tests that come later. */
  static const struct {
    int select;
    int previous;
  } kSteps[] = {
      /* The default is Windows-1252; an unknown one answers the current one and keeps it. */
      {65001, 1252}, {28591, 65001}, {4242, 28591}, {1252, 28591}, {1252, 1252},
  };
  for (size_t i = 0; i < sizeof kSteps / sizeof kSteps[0]; ++i) {
    char what[64];
    snprintf(what, sizeof what, "SetCodePage(%d)", kSteps[i].select);
    CheckInt(api.SetCodePage(kSteps[i].select), kSteps[i].previous, what);
  }
}

/* The first call passes no buffer and only learns the size needed; zero means there is nothing to
   list. A failure gives -1, which TestWithoutPrinter treats like an installed printer, so in doubt
   nothing is printed. */
static int SystemPrinterCount(void) {
  DWORD needed = 0, returned = 0;
  EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, NULL, 4, NULL, 0, &needed,
                &returned);
  if (needed == 0) return 0;
  BYTE* buffer = (BYTE*)HeapAlloc(GetProcessHeap(), 0, needed);
  if (!buffer) return -1;
  int count = EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, NULL, 4, buffer, needed,
                            &needed, &returned)
                  ? (int)returned
                  : -1;
  HeapFree(GetProcessHeap(), 0, buffer);
  return count;
}

static void TestWithoutPrinter(void) {
  int printers = SystemPrinterCount();
  if (printers != 0) {
    /* A run would open a preview or print a page: not for an unattended test. */
    printf("skipped: the runs without a printer (%d printers installed)\n", printers);
    ++g_skipped;
    return;
  }
  ForgetMessages();
  /* Choosing a printer must stay silent even when there is none to choose; the lack of one is
     reported later, once by PreviewRep and once by PrintRep. */
  api.SetPrinter("*");
  api.SetPrinter("");
  api.SetPrinter(NULL);
  CheckNoMessage("SetPrinter with no printer installed");
  ForgetMessages();
  api.PreviewRep();
  CheckOneMessage("ERROR: No hay impresora definida.", "PreviewRep with no printer");
  ForgetMessages();
  api.PrintRep();
  CheckOneMessage("ERROR: No hay impresora definida.", "PrintRep with no printer");
}

static void TestSettingsAndNewRep(void) {
  ForgetMessages();
  api.SetPage(80.0, 200.0);
  /* Impossible sizes, a missing or empty font name and a name longer than a Windows face name can
     hold must all pass without a message. NewRep is called twice so that the second call finds a
     report that has just been started anew. */
  api.SetPage(-1.0, 1e300);
  api.SetFont("", 10, 255);
  api.SetFont(NULL, 12, 0);
  api.SetFont("A font name far longer than thirty-one characters", 9, 0x00FF00);
  api.NewRep();
  api.NewRep();
  CheckNoMessage("SetPage, SetFont and NewRep on a report");
}

static void TestExportWithoutPath(void) {
  char buffer[128];
  ForgetMessages();
  CheckInt(api.ExportRep(NULL, NULL), -1, "ExportRep without a path");
  Check(api.LastError(buffer, sizeof buffer) > 0 && strncmp(buffer, "ERROR:", 6) == 0,
        "ExportRep without a path leaves an error, got \"%s\"", buffer);
  /* The error has to reach the handler and LastError alike, but the handler only once. */
  CheckInt(g_messages, 1, "ExportRep without a path reports it once");
}

/* Picture files, each written by its own maker; 0 bytes: no file at all. */
typedef size_t (*MakePicture)(unsigned char* out);

/* A 2 x 3 bitmap of 24 bits: rows of 8 bytes (6 of pixels, 2 of padding). */
static size_t WholeBitmap(unsigned char* out) {
  /* clang-format off */
  static const unsigned char kHeader[54] = {
      'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, /* file size 78, pixels at 54 */
      40, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0,            /* info header, 2 wide, 3 high */
      1, 0, 24, 0, 0, 0, 0, 0, 24, 0, 0, 0,           /* 1 plane, 24 bits, no compression */
      0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  /* clang-format on */
  memcpy(out, kHeader, sizeof kHeader);
  /* Three rows of 8 bytes make 24, and with the 54 bytes of headers that is the file size of 78
     stated in the header. The makers below change or shorten this picture, so their offsets depend
     on this layout. */
  memset(out + sizeof kHeader, 0x7F, 24);
  return sizeof kHeader + 24;
}

/* The same rows stored top row first, which a negative height says. */
static size_t TopDownBitmap(unsigned char* out) {
  size_t n = WholeBitmap(out);
  /* The height is the 32-bit field at offset 22, lowest byte first, so these bytes read as
     0xFFFFFFFD, which is -3. Copying 4 bytes leaves out the literal's terminator. */
  memcpy(out + 22, "\xfd\xff\xff\xff", 4); /* height -3 */
  return n;
}

/* The oldest header: 12 bytes with 16-bit sizes, 2 x 3 at 24 bits. */
static size_t CoreHeaderBitmap(unsigned char* out) {
  /* The pixels start at 14 + 12 = 26, after the file header and the short info header, and with 24
     bytes of rows the file size is 50. */
  static const unsigned char kHeader[26] = {'B', 'M', 50, 0, 0, 0, 0, 0, 0, 0, 26, 0,  0,
                                            0,   12,  0,  0, 0, 2, 0, 3, 0, 1, 0,  24, 0};
  memcpy(out, kHeader, sizeof kHeader);
  memset(out + sizeof kHeader, 0x40, 24);
  return sizeof kHeader + 24;
}

/* 77 bytes: the headers still promise 78, so the last row is one short. */
static size_t BitmapCutShort(unsigned char* out) { return WholeBitmap(out) - 1; }
/* 78 - 58 leaves 20 bytes: the 14 of the file header and the first 6 of the info header, which
   ends before the height and the pixels. */
static size_t BitmapWithoutHeader(unsigned char* out) { return WholeBitmap(out) - 58; }
static size_t NoWidthBitmap(unsigned char* out) {
  size_t n = WholeBitmap(out);
  /* The width is the 32-bit field at offset 18; the rest of the file stays as a correct 2 x 3
     bitmap would have it. */
  memset(out + 18, 0, 4);
  return n;
}
static size_t NotAPicture(unsigned char* out) {
  memcpy(out, "not a picture", 13);
  return 13;
}
static size_t NoFile(unsigned char* out) {
  (void)out;
  return 0;
}

/* Expects a picture to be judged when AgrItem receives its name, not when the report is printed:
   the messages are checked right after that call, and the file is deleted straight away. Item 1 of
   the header band is LOGO. */
static void TestPictures(const int bandIndex[kBands]) {
  static const struct {
    const char* what;
    const char* file;
    MakePicture make;
    int fails;
  } kCases[] = {
      {"a whole bitmap", "logo.bmp", WholeBitmap, 0},
      {"a top-down bitmap", "down.bmp", TopDownBitmap, 0},
      {"a bitmap with the 12-byte header", "core.bmp", CoreHeaderBitmap, 0},
      {"a bitmap one byte short", "cut.bmp", BitmapCutShort, 1},
      {"a bitmap without its header", "head.bmp", BitmapWithoutHeader, 1},
      {"a bitmap 0 pixels wide", "zero.bmp", NoWidthBitmap, 1},
      {"bytes that are no picture", "nada.jpg", NotAPicture, 1},
      {"a picture file that is missing", "missing.bmp", NoFile, 1},
  };
  for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
    const char* file = kCases[i].file;
    unsigned char bytes[128];
    size_t size = kCases[i].make(bytes);
    DeleteFileA(file);
    /* A maker that returns 0 leaves no file, and the delete above makes sure none remains from
       before; that is how the missing picture is tested. */
    if (size) WriteFileBytes(file, bytes, size);
    ForgetMessages();
    api.AgrItem(bandIndex[0], 1, file);
    char what[96];
    snprintf(what, sizeof what, "image field given %s", kCases[i].what);
    if (kCases[i].fails) {
      Check(g_messages == 1 && strncmp(g_message, "ERROR:", 6) == 0,
            "%s reports an error, got %d messages (\"%s\")", what, g_messages, g_message);
    } else {
      CheckNoMessage(what);
    }
    DeleteFileA(file);
  }
}

/* ---- The hostile files of tests/fixtures/hostile, copied beside the host. ---- */

/* Each renders or gives "ERROR: Imagen danada: <file> (<reason>)", and the
 * host goes on; each line of the table reads "hostile: FILE: OUTCOME" for the
 * script, which also reads the PDFs written into hostile\out. */
static void TestHostileInputs(const char* directory) {
  static const struct {
    const char* file;
    const char* reason; /* NULL: renders */
  } kCases[] = {
      {"emf-glyph-index-text.emf", NULL},
      {"emf-huge-font-height.emf", "La imagen EMF no es valida: una letra de 117440496 de alto"},
      {"emf-comment-longer-than-record.emf",
       "La imagen EMF no es valida: un comentario ocupa 268 bytes"},
      {"wmf-huge-max-record.wmf", "La imagen WMF no es valida: anuncia un registro de 3871604826"},
      {"bmp-huge-palette.bmp", "La imagen BMP no es valida: su paleta dice 4294967295 colores"},
      {"wmf-with-bitmap.wmf", NULL},
      {"wmf-accented-text.wmf", NULL},
      /* Found by the fuzz targets. */
      {"ico-inner-bitmap-huge-palette.ico",
       "La imagen ICO no es valida: su paleta dice 268435472 colores"},
      {"emf-description-past-its-record.emf",
       "La imagen EMF no es valida: la descripcion ocupa 240 bytes"},
      {"emf-mono-brush-shorter-than-its-bitmap-fields.emf",
       "La imagen EMF no es valida: el registro 93 es demasiado corto"},
  };
  static const char kReport[] =
      "REPORTE 'Logo' UNIDADES MM PAPEL 80 100\r\n"
      "BANDA CAB TITULO ALTO 45\r\n"
      "  CAMPO T VALOR 'Texto de control' ANCHO 60 ALTO 6\r\n"
      "  CAMPO LOGO IMAGEN AUTOAJUSTE MARGEN 0 8 ANCHO 60 ALTO 30\r\n";
  char path[MAX_PATH], pdf[MAX_PATH], want[512];
  snprintf(path, sizeof path, "%s\\out", directory);
  /* The call fails harmlessly when the folder is left from an earlier run, so its result is not
     looked at. */
  CreateDirectoryA(path, NULL);
  if (!WriteFileBytes("hostile.def", kReport, sizeof kReport - 1)) {
    Check(0, "cannot write hostile.def");
    return;
  }
  for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
    snprintf(path, sizeof path, "%s\\%s", directory, kCases[i].file);
    snprintf(pdf, sizeof pdf, "%s\\out\\%s.pdf", directory, kCases[i].file);
    ForgetMessages();
    api.InitReport("hostile.def", NULL);
    int band = api.FindBand("CAB");
    api.AgrItem(band, api.FindItem(band, "LOGO"), path);
    /* The export runs for refused pictures too. Their case still demands exactly one message, so
       the export must not add another to the one that named the picture. */
    int pages = api.ExportRep(pdf, "pdf");
    if (!kCases[i].reason) {
      printf("hostile: %s: %s\n", kCases[i].file,
             pages == 1 && !g_messages ? "renders" : g_message);
      CheckInt(pages, 1, kCases[i].file);
      CheckNoMessage(kCases[i].file);
    } else {
      printf("hostile: %s: %s\n", kCases[i].file, g_message);
      /* The expected text stops before the closing bracket and is compared as a beginning, so the
         library may say more after the reason given in the table. */
      snprintf(want, sizeof want, "ERROR: Imagen danada: %s (%s", path, kCases[i].reason);
      Check(g_messages == 1 && strncmp(g_message, want, strlen(want)) == 0,
            "%s: got %d messages (\"%s\"), want \"%s...\"", kCases[i].file, g_messages, g_message,
            want);
    }
  }
  DeleteFileA("hostile.def");

  /* Definitions: one entry per line of the description, values where named. */
  static char description[1 << 14];
  snprintf(path, sizeof path, "%s\\def-line-break-in-quoted-text.def", directory);
  int length = api.CheckReport(path, description, sizeof description);
  Check(length > 0 && strstr(description, "\n  [0] C  titulo, alto 10.58 mm, fuente \"\\n\" 8 pt"),
        "the line break is escaped in the description: %s", description);
  printf("hostile: def-line-break-in-quoted-text.def: %s\n", length > 0 ? "described" : "failed");
  snprintf(path, sizeof path, "%s\\def-text-that-looks-like-a-field.def", directory);
  length = api.CheckReport(path, description, sizeof description);
  /* The text of field A holds a line break followed by what looks like an entry for a field 9. In
     the description the break must appear as a backslash and an n, so the text stays on the line
     of entry 0, and the real C is listed as entry 2. */
  Check(length > 0 && strstr(description, "\n      [0] A  texto \"x\\n      [9] C  texto\",") &&
            strstr(description, "\n      [2] C  texto \"\","),
        "the text shaped like a field is one entry: %s", description);
  ForgetMessages();
  api.InitReport(path, NULL);
  int band = api.FindBand("CAB");
  /* The same file is now read as a report, and the index found must agree with the entry number in
     the description, counting from 0. */
  CheckInt(api.FindItem(band, "C"), 2, "the field C is the third of its band");
  api.AgrItem(band, api.FindItem(band, "C"), "VALOR PARA C");
  snprintf(pdf, sizeof pdf, "%s\\out\\def-text-that-looks-like-a-field.def.pdf", directory);
  CheckInt(api.ExportRep(pdf, "pdf"), 1, "the report whose text looks like a field");
  printf("hostile: def-text-that-looks-like-a-field.def: %s\n",
         g_messages ? g_message : "described, renders");
}

/* A file that cannot be read leaves no message, but LastError names it; a NULL path leaves no
   error at all. In both cases the bands are gone, so a report loaded earlier does not stay behind
   in place of the failed one. */
static void TestReportWithoutDefinition(void) {
  static const char* kFiles[] = {NULL, "no_such_file.def"};
  for (size_t i = 0; i < sizeof kFiles / sizeof kFiles[0]; ++i) {
    ForgetMessages();
    api.InitReport(kFiles[i], "Sin bandas");
    const char* what = kFiles[i] ? kFiles[i] : "(null)";
    CheckNoMessage(what);
    /* No box, but the host can learn which file it was; nothing is exported from it. */
    char error[256];
    api.LastError(error, sizeof error);
    CheckText(error,
              kFiles[i] ? "ERROR: No se puede abrir el archivo de definicion no_such_file.def" : "",
              "LastError after InitReport");
    if (kFiles[i]) {
      CheckInt(api.ExportRep("sin_bandas.pdf", "pdf"), -1, "ExportRep of a definition never read");
      Check(!FileExists("sin_bandas.pdf"), "nothing written for a definition never read");
    }
    CheckInt(api.FindBand("LINEAS"), -1, "a report without a definition has no bands");
    CheckInt(api.ItemCount(0), -1, "a report without a definition has no band 0");
  }
}

/* LastWarnings, resolved by name and by ordinal 21: what was printed otherwise
 * than given, copied like LastError, cleared by the next call. */
static void TestLastWarnings(void) {
  static const char kFile[] = "kolvex_avisos.def";
  static const char kText[] =
      "MEDIDA MILIMETROS\r\nPAPEL 80 100\r\n"
      "BANDA LINEA DETALLE ALTO 4 SOBRA\r\n"
      "  CAMPO CANT ANCHO 6 ALTO 4 JUSTIFICACION DERECHA\r\n";
  /* 3:28 is line and column, counted from 1: BANDA LINEA DETALLE ALTO 4 and the space after it
     take 27 characters, so SOBRA starts at the 28th. */
  static const char kSkipped[] = "AVISO: kolvex_avisos.def 3:28 omitido: SOBRA\n";
  static const char kCut[] =
      "AVISO: Texto cortado en el campo CANT de la banda LINEA: 1 valor, el primero en la "
      "pagina 1: \"123.456,78\"\n";
  char buffer[512];
  if (!WriteFileBytes(kFile, kText, sizeof kText - 1)) {
    Check(0, "cannot write %s", kFile);
    return;
  }
  ForgetMessages();
  api.InitReport(kFile, NULL);
  CheckNoMessage("a warning is never a box");
  CheckInt(api.LastWarnings(buffer, sizeof buffer), (long)strlen(kSkipped), "LastWarnings' length");
  CheckText(buffer, kSkipped, "the skipped token's warning");
  memset(buffer, '#', sizeof buffer);
  /* Seven bytes hold the six characters of AVISO: and the terminator, while the length returned is
     still that of the full text. Reading the warnings does not clear them, since this call finds
     the same ones as the call before. */
  CheckInt(api.LastWarnings(buffer, 7), (long)strlen(kSkipped), "LastWarnings with a buffer of 7");
  CheckText(buffer, "AVISO:", "LastWarnings with a buffer of 7");
  memset(buffer, '#', sizeof buffer);
  api.LastWarnings(buffer, 0);
  Check(buffer[0] == '#', "LastWarnings with no room writes nothing");

  const int lines = api.FindBand("LINEA");
  CheckInt(api.LastWarnings(buffer, sizeof buffer), 0, "the next call clears the warnings");
  /* The first value fits the field of 6 mm and the second does not, so the warning counts 1 value.
     It is expected from ExportRep and not from AgrItem. */
  api.AgrItem(lines, 0, "1");
  api.AgrItem(lines, 0, "123.456,78");
  CheckInt(api.ExportRep("kolvex_avisos.pdf", "pdf"), 1, "ExportRep of the cut amount");
  CheckInt(api.LastWarnings(buffer, sizeof buffer), (long)strlen(kCut), "the cut amount's warning");
  CheckText(buffer, kCut, "the cut amount's warning");
  CheckNoMessage("ExportRep with a warning");
  DeleteFileA("kolvex_avisos.pdf");
  DeleteFileA(kFile);
}

/* SetStrict, resolved by name and by ordinal 23: a document that warned is
 * not written, an older file of that name stays as it was; a clean one is. */
static void TestStrictMode(void) {
  static const char kFile[] = "kolvex_estricto.def";
  static const char kText[] =
      "MEDIDA MILIMETROS\r\nPAPEL 80 100\r\n"
      "BANDA LINEA DETALLE ALTO 4\r\n"
      "  CAMPO CANT ANCHO 6 ALTO 4 JUSTIFICACION DERECHA\r\n";
  static const char kOld[] = "el documento de antes";
  static const char kRefused[] =
      "ERROR: Modo estricto: 1 aviso, no se escribio kolvex_estricto.pdf";
  /* The value carries a line break, and the warning must show it as a backslash and an n, so that
     one warning stays one line for a host that splits the text by lines. */
  static const char kCut[] =
      "AVISO: Texto cortado en el campo CANT de la banda LINEA: 1 valor, el primero en la "
      "pagina 1: \"1\\n23.456,78\"\n";
  char buffer[512];
  /* The old document is put in place first, because the test is about what a refused export does
     to a file that is already there. */
  if (!WriteFileBytes(kFile, kText, sizeof kText - 1) ||
      !WriteFileBytes("kolvex_estricto.pdf", kOld, sizeof kOld - 1)) {
    Check(0, "cannot write %s", kFile);
    return;
  }
  CheckInt(api.SetStrict(1), 0, "SetStrict(1) after none: the previous setting");
  api.InitReport(kFile, NULL);
  const int lines = api.FindBand("LINEA");
  api.AgrItem(lines, 0, "1\n23.456,78");
  ForgetMessages();
  CheckInt(api.ExportRep("kolvex_estricto.pdf", "pdf"), -1, "strict ExportRep of a cut amount");
  CheckInt(g_messages, 1, "the refusal is shown once");
  api.LastError(buffer, sizeof buffer);
  Check(strncmp(buffer, kRefused, strlen(kRefused)) == 0, "strict refusal: got \"%s\"", buffer);
  api.LastWarnings(buffer, sizeof buffer);
  CheckText(buffer, kCut, "the reason, on one line");
  long n = ReadFileBytes("kolvex_estricto.pdf", buffer, sizeof buffer);
  Check(n == (long)(sizeof kOld - 1) && memcmp(buffer, kOld, sizeof kOld - 1) == 0,
        "the older file stays as it was");
  /* NewRep drops the values but keeps the definition, so the band index found above is still good.
     Without it the cut value would still be in the report and the second export would be refused
     too. */
  api.NewRep();
  api.AgrItem(lines, 0, "1");
  CheckInt(api.ExportRep("kolvex_estricto.pdf", "pdf"), 1, "strict ExportRep of a clean document");
  n = ReadFileBytes("kolvex_estricto.pdf", buffer, sizeof buffer);
  /* The old text does not begin with %PDF-, so finding that mark proves the file was replaced. */
  Check(n > 5 && memcmp(buffer, "%PDF-", 5) == 0, "the clean document is written");
  /* The setting belongs to the loaded library and outlives a report, so it is switched off here;
     the font test that follows expects a document with a warning to be written. */
  CheckInt(api.SetStrict(0), 1, "SetStrict(0): strict mode was on");
  DeleteFileA("kolvex_estricto.pdf");
  DeleteFileA(kFile);
}

/* A family Wine has no face for: GDI's stand-in is named. Courier New, with
 * no replacement of Wine's, comes out proportional and loses its columns;
 * Arial, which Wine replaces by Liberation Sans, is no mistake. */
static void TestFontStandInWarning(void) {
  static const char kFile[] = "kolvex_fuentes.def";
  static const char kText[] =
      "MEDIDA MILIMETROS\r\nPAPEL 80 100\r\n"
      "BANDA LINEA DETALLE ALTO 4\r\n"
      "  CAMPO CANT ANCHO 20 ALTO 4 FUENTE 'Courier New' 9\r\n"
      "  CAMPO ART MARGEN 20 0 ANCHO 40 ALTO 4 FUENTE 'Arial' 9\r\n";
  static const char kStandIn[] =
      "AVISO: Fuente Courier New no instalada, impresa en Liberation Sans: el campo CANT de la "
      "banda LINEA\n";
  char buffer[512];
  if (!WriteFileBytes(kFile, kText, sizeof kText - 1)) {
    Check(0, "cannot write %s", kFile);
    return;
  }
  api.InitReport(kFile, NULL);
  const int lines = api.FindBand("LINEA");
  api.AgrItem(lines, 0, "1");
  api.AgrItem(lines, 1, "Cafe");
  CheckInt(api.ExportRep("kolvex_fuentes.pdf", "pdf"), 1, "ExportRep in a missing family");
  CheckInt(api.LastWarnings(buffer, sizeof buffer), (long)strlen(kStandIn),
           "the stand-in's warning");
  CheckText(buffer, kStandIn, "the stand-in's warning");
  DeleteFileA("kolvex_fuentes.pdf");
  DeleteFileA(kFile);
}

/* ---- A handler that calls back, and a second thread: refused, never freed state. ---- */

static const char kInUseFile[] = "kolvex_en_uso.def";
static int g_callBack = -1; /* which call the handler makes, once; -1: none */
/* What LastError said inside the handler, straight after the call made there. It has to be kept,
   because the outer call's own error is the one to be read once that call returns. */
static char g_seenInHandler[256];
/* Set by the handler once the export thread is inside it; the main thread waits for this before it
   makes its call. */
static HANDLE g_inExport;
/* Set by the main thread when its call has been answered; until then the handler holds the export
   open. */
static HANDLE g_calledYet;

/* The order must match the case numbers in CallingBack, since one index picks both the call made
   and the name expected in the refusal. */
static const char* const kCallsBack[] = {"InitReport", "NewRep", "AgrItem", "PrintRep",
                                         "ExportRep"};

static void KOLVEX_API CallingBack(const char* text) {
  OnMessage(text);
  const int call = g_callBack;
  /* Cleared before the call is made, so a message raised by that call cannot make the handler call
     back again without end. */
  g_callBack = -1;
  switch (call) {
    case 0:
      api.InitReport("kolvex_dentro.def", NULL);
      break;
    case 1:
      api.NewRep();
      break;
    case 2:
      api.AgrItem(0, 0, "dentro");
      break;
    case 3:
      api.PrintRep();
      break;
    case 4:
      api.ExportRep("kolvex_dentro.pdf", "pdf");
      break;
    default:
      return;
  }
  api.LastError(g_seenInHandler, sizeof g_seenInHandler);
}

static void KOLVEX_API HoldingTheExport(const char* text) {
  OnMessage(text);
  SetEvent(g_inExport);
  /* The wait has a limit, so a main thread that never signals fails the test after 30 seconds and
     does not hang it. */
  WaitForSingleObject(g_calledYet, 30000);
}

/* Runs on the second thread. The unknown format makes the export fail, which is what brings the
   library to call the handler, and the handler then holds the call open. */
static DWORD WINAPI ExportHeld(LPVOID unused) {
  (void)unused;
  api.ExportRep("kolvex_retenido.out", "nope");
  return 0;
}

static void TestHandlerCallingBack(void) {
  /* Each outer call must raise a message, or the handler never runs and g_seenInHandler stays
     empty. This definition gives two fields the name A, AgrItem asks for item 9, and ExportRep
     gets an unknown format. */
  static const char kText[] = "BANDA B DETALLE CAMPO A CAMPO A CAMPO C\r\n";
  static const char kInner[] = "BANDA OTRA DETALLE CAMPO Z\r\n";
  static const char* const kDuring[] = {"InitReport", "AgrItem", "ExportRep"};
  char want[256], buffer[256];
  if (!WriteFileBytes(kInUseFile, kText, sizeof kText - 1) ||
      !WriteFileBytes("kolvex_dentro.def", kInner, sizeof kInner - 1)) {
    Check(0, "cannot write %s", kInUseFile);
    return;
  }
  /* Three outer calls by five inner ones make 15 rounds, each starting from a report freshly read. */
  for (int during = 0; during < 3; ++during) {
    for (int call = 0; call < 5; ++call) {
      /* The setup runs under the plain handler, because its own InitReport may also raise a
         message, and that must not use up the one call back prepared for the outer call. */
      api.SetMessageHandler(OnMessage);
      api.InitReport(kInUseFile, NULL);
      api.AgrItem(0, 0, "uno");
      const int items = api.ItemCount(0);
      g_seenInHandler[0] = '\0';
      g_callBack = call;
      api.SetMessageHandler(CallingBack);
      ForgetMessages();
      if (during == 0) api.InitReport(kInUseFile, NULL);
      if (during == 1) api.AgrItem(0, 9, "x");
      if (during == 2) api.ExportRep("kolvex_fuera.out", "nope");
      snprintf(want, sizeof want,
               "ERROR: %s rechazada: se llamo desde el manejador de mensajes durante %s",
               kCallsBack[call], kDuring[during]);
      CheckText(g_seenInHandler, want, "a call from the handler");
      api.LastError(buffer, sizeof buffer);
      CheckText(buffer, g_message, "after it, the outer call's own error");
      CheckInt(api.FindBand("B"), 0, "the report read stays the current one");
      CheckInt(api.ItemCount(0), items, "its fields stay");
      Check(!FileExists("kolvex_dentro.pdf"), "the refused export wrote nothing");
    }
  }
  api.SetMessageHandler(OnMessage);
  CheckInt(api.ExportRep("kolvex_despues.pdf", "pdf"), 1, "the report exports after all that");
  DeleteFileA("kolvex_despues.pdf");

  /* A second thread while an export runs, held in its handler. */
  g_inExport = CreateEventA(NULL, TRUE, FALSE, NULL);
  g_calledYet = CreateEventA(NULL, TRUE, FALSE, NULL);
  api.SetMessageHandler(HoldingTheExport);
  HANDLE exporter = CreateThread(NULL, 0, ExportHeld, NULL, 0, NULL);
  if (exporter && WaitForSingleObject(g_inExport, 30000) == WAIT_OBJECT_0) {
    CheckInt(api.FindBand("B"), -1, "FindBand from another thread during ExportRep");
    api.LastError(buffer, sizeof buffer);
    CheckText(buffer,
              "ERROR: FindBand rechazada: la biblioteca esta ocupada con ExportRep en otro hilo",
              "the refusal from another thread");
  } else {
    Check(0, "the export thread never reached its handler");
  }
  /* Done on both paths: after a failure too, the export thread may still arrive at its handler and
     would then sit out the full wait. */
  SetEvent(g_calledYet);
  if (exporter) {
    /* The thread has to end before the events are closed, as its handler uses them, and before the
       handler is changed and the library called again. */
    WaitForSingleObject(exporter, 30000);
    CloseHandle(exporter);
  }
  CloseHandle(g_inExport);
  CloseHandle(g_calledYet);
  api.SetMessageHandler(OnMessage);
  CheckInt(api.FindBand("B"), 0, "after the export, the other thread's call works");
  CheckInt(api.LastError(NULL, 0), 0, "and its refusal is gone");
  DeleteFileA(kInUseFile);
  DeleteFileA("kolvex_dentro.def");
}

/* A target no file can be made at, and a PNG page of more pixels than a PNG
 * takes: refused before the run, naming what was wrong. */
static void TestExportTargets(void) {
  static const char kFile[] = "kolvex_km.def";
  /* The page is 1,000,000 mm long, a kilometre. At 203 dots per inch its 80 mm are 639.4 dots,
     named as 640 in the message, and its length is 7,992,126 rows. */
  static const char kText[] =
      "MEDIDA MILIMETROS\r\nPAPEL 80 1000000\r\nBANDA B DETALLE ALTO 4 CAMPO A\r\n";
  char buffer[512];
  if (!WriteFileBytes(kFile, kText, sizeof kText - 1)) {
    Check(0, "cannot write %s", kFile);
    return;
  }
  /* The folder has the very name the first export is given as its target, so there is something in
     the way that no file can replace. */
  CreateDirectoryA("kolvex_carpeta", NULL);
  api.InitReport(kFile, NULL);
  api.AgrItem(0, 0, "uno");
  ForgetMessages();
  CheckInt(api.ExportRep("kolvex_carpeta", "pdf"), -1, "ExportRep onto a folder");
  api.LastError(buffer, sizeof buffer);
  CheckText(buffer, "ERROR: No se puede escribir kolvex_carpeta: es una carpeta",
            "a folder is named");
  CheckInt(api.ExportRep("kolvex_no_existe\\out.html", "html"), -1,
           "ExportRep into a folder that does not exist");
  api.LastError(buffer, sizeof buffer);
  CheckText(buffer,
            "ERROR: No se puede escribir kolvex_no_existe\\out.html: no existe la carpeta "
            "kolvex_no_existe",
            "the missing folder is named");
  CheckInt(api.ExportRep("kolvex_km.png", "png:203"), -1, "a PNG of a kilometre");
  api.LastError(buffer, sizeof buffer);
  Check(
      strncmp(buffer, "ERROR: La pagina es demasiado grande para un PNG de 203 ppp: 640 x 7992126",
              71) == 0,
      "the PNG's pixels are named: got \"%s\"", buffer);
  Check(!FileExists("kolvex_km.png"), "no PNG is written");
  RemoveDirectoryA("kolvex_carpeta");
  DeleteFileA(kFile);
}

/* With the library loaded, the drawer tests run first and need no report; then come those that
   share the receipt definition, and last the ones that write definitions of their own. The order
   matters: one test needs that no report was ever read, and the code page and strict mode are left
   as the later tests expect them. */
int main(int argc, char** argv) {
  /* Unbuffered output means that if the library ends the process, the lines printed up to then are
     already out. */
  setvbuf(stdout, NULL, _IONBF, 0);
  /* A library fault must end this process with a code, never with a dialog. */
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  const char* library = argc > 1 ? argv[1] : "Kolvex.dll";
  if (LoadKolvex(library)) {
    KolvexMessageHandler handler = OnMessage;
    api.SetMessageHandler(handler); /* first: a message box must never be reached */
    TestCashDrawer();
    TestCashDrawerBytes();
    TestCashDrawerSaysWhy();
    TestCashDrawerStall();
    TestNothingBeforeAnyReport();
    TestCodePage();
    if (WriteFileBytes(kDefinitionFile, kDefinition, sizeof kDefinition - 1)) {
      int bandIndex[kBands] = {-1, -1, -1};
      TestInitReportPaths(bandIndex);
      /* The shared tests index bands with these numbers, so they run only if all three were found;
         the failed lookups have been counted by then. */
      if (bandIndex[0] >= 0 && bandIndex[1] >= 0 && bandIndex[2] >= 0) {
        TestLookupMisses(bandIndex);
        TestAgrItem(bandIndex);
        TestLastErrorBuffer();
        TestPictures(bandIndex);
        TestSettingsAndNewRep();
        TestWithoutPrinter();
        TestExportWithoutPath();
      }
      DeleteFileA(kDefinitionFile);
    } else {
      Check(0, "cannot write %s", kDefinitionFile);
    }
    TestReportWithoutDefinition();
    TestLastWarnings();
    TestStrictMode();
    TestFontStandInWarning();
    TestReceiptPrinterStall();
    TestHandlerCallingBack();
    TestExportTargets();
    /* Run only when a folder is named on the command line, since these inputs are not made by the
       host itself. */
    if (argc > 2) TestHostileInputs(argv[2]);
    FreeLibrary(g_library);
  }
  if (g_skipped)
    printf("%d passed, %d failed, %d skipped\n", g_passed, g_failed, g_skipped);
  else
    printf("%d passed, %d failed\n", g_passed, g_failed);
  /* Requiring at least one pass keeps a run that checked nothing from counting as a success. */
  return g_failed == 0 && g_passed > 0 ? 0 : 1;
}
