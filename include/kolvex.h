/* Kolvex — report printing library. Public C interface.
 *
 * Texts are zero-terminated 8-bit strings in the library's code page
 * (Windows-1252 unless SetCodePage says otherwise), owned by the caller and
 * read only during the call. On 32-bit Windows every function uses the
 * stdcall convention and is exported undecorated at a fixed ordinal.
 *
 * A host that includes <windows.h> before this header gets SetPrinter
 * redefined to the spooler's SetPrinterA; include this header first or
 * #undef SetPrinter. */
#ifndef KOLVEX_H
#define KOLVEX_H

#include <stdint.h>

#if defined(_WIN32)
#define KOLVEX_API __stdcall
#else
#define KOLVEX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef void(KOLVEX_API* KolvexMessageHandler)(const char* text);

/* Ordinals 1 to 13. */
int32_t KOLVEX_API AbrirCaja(const char* device, const void* data, int32_t count);
void KOLVEX_API PrintRep(void);
void KOLVEX_API PreviewRep(void);
void KOLVEX_API NewRep(void);
void KOLVEX_API AgrItem(int32_t band, int32_t item, const char* value);
int32_t KOLVEX_API ItemInfo(int32_t band, int32_t item, char* name, char* format);
int32_t KOLVEX_API FindItem(int32_t band, const char* name);
int32_t KOLVEX_API ItemCount(int32_t band);
int32_t KOLVEX_API FindBand(const char* name);
void KOLVEX_API InitReport(const char* definition, const char* title);
void KOLVEX_API SetPrinter(const char* mask);
void KOLVEX_API SetPage(double width, double length);
void KOLVEX_API SetFont(const char* name, int32_t size, int32_t color);

/* Ordinals 14 to 17: usable without a screen. One call runs at a time: an
 * export called while another runs (from the message handler, or from
 * another thread) does nothing and fails at once, its reason in that
 * thread's LastError; LastError, LastWarnings and SetMessageHandler are
 * always allowed. */
int32_t KOLVEX_API ExportRep(const char* path, const char* format);
void KOLVEX_API SetMessageHandler(KolvexMessageHandler handler);
int32_t KOLVEX_API LastError(char* buffer, int32_t size);
int32_t KOLVEX_API SetCodePage(int32_t codePage);

/* Ordinal 18: reads a definition into a scratch report, leaving the current
 * one alone, and describes what was read: settings, bands, fields, and every
 * token the reader skipped or word that names nothing, with its line and
 * column. Returns the length of the description; copies at most size-1 bytes
 * and a zero. LastWarnings then holds what InitReport would warn of. */
int32_t KOLVEX_API CheckReport(const char* definition, char* buffer, int32_t size);

/* Ordinals 19 and 20: the installed printers. PrinterName copies the name of
 * the printer at that index (0-based, the order of SetPrinter's list) like
 * LastError and returns its length, or -1 past the end. DefaultPrinter gives
 * the index of the printer used when none is chosen (the system's default,
 * else the first), or -1 when no printer is installed. */
int32_t KOLVEX_API PrinterName(int32_t index, char* buffer, int32_t size);
int32_t KOLVEX_API DefaultPrinter(void);

/* Ordinal 21: the warnings of the last call, one a line, each beginning
 * "AVISO: ": what was printed otherwise than given (a text cut at its field,
 * a barcode value not drawn, records never printed, a printer mask that
 * matched nothing, a token of the definition skipped). Every export clears
 * them when it starts. At most 100 lines, then one saying how many more.
 * Copies like LastError and returns the length; 0 when there are none. */
int32_t KOLVEX_API LastWarnings(char* buffer, int32_t size);

/* Ordinal 22: the ESC/POS receipt printer of the current report, as the
 * TERMICA statement sets it. dpi > 0: prints go out as ESC/POS at that
 * resolution (60 to 600) to every printer; 0: only to printers without a
 * driver (raw queues, the generic text-only driver), at 203 dpi; -1: never.
 * dots: the head's width (1 to 4096), 0 for the report's printable width.
 * Returns 0, or -1 (the reason in LastError). */
int32_t KOLVEX_API SetThermal(int32_t dpi, int32_t dots);

/* Ordinal 23: strict mode, off by default, for every report until changed.
 * on != 0: "print exactly this, or nothing". A PrintRep, PreviewRep or
 * ExportRep whose warnings are not empty (the run's, and what InitReport
 * warned of for the report) prints nothing, writes no file and shows no
 * pages: it fails with LastError "ERROR: Modo estricto: ..." and
 * LastWarnings holding the reasons. A printer mask that matches no printer
 * is an error, not the default printer. Returns the previous setting, 0 or 1. */
int32_t KOLVEX_API SetStrict(int32_t on);

#ifdef __cplusplus
}
#endif

#endif
