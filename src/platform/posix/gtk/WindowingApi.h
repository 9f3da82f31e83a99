/* The C interface between libkolvex and its windowing module,
 * libkolvex-gtk.so. The library loads the module on first need and asks it
 * for its table of functions; the module knows nothing of the engine and the
 * library nothing of GTK. Texts are UTF-8. No call lets an exception out. */
#pragma once
#include <cairo.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A module answers only for the version it was built for. */
#define KOLVEX_WINDOWING_VERSION 3u
#define KOLVEX_WINDOWING_ENTRY "KolvexWindowingModule"

/* Zoom the preview opens with. */
enum KolvexPreviewZoom {
  KOLVEX_ZOOM_WIDTH = 0, /* the page's width fills the window */
  KOLVEX_ZOOM_PAGE = 1,  /* the whole page in the window */
  KOLVEX_ZOOM_ACTUAL = 2 /* 100 % */
};

/* The document behind a preview window, served by the library. Every
 * function runs on the window's thread except where said. Commands answer 1
 * when done and 0 when not; the library has shown why. */
typedef struct KolvexPreviewDocument {
  void* Self;
  const char* Title;
  int InitialZoom; /* a KolvexPreviewZoom */
  /* Null-terminated: the formats Export takes ("pdf", "png"...), the first
   * the dialog's default, and beside each its label in the file dialog. */
  const char* const* ExportFormats;
  const char* const* ExportLabels;
  /* The file dialog's label of the saved-report format (Save, Open). */
  const char* SavedReportLabel;
  /* Zoom in and out by this factor, between these multiples of the page's
   * actual size. */
  double ZoomStep, MinZoom, MaxZoom;

  /* Starts generating pages on a thread of the library's own. Wake may be
   * called from any thread, whenever pages arrive and once at the end. */
  void (*Start)(void* self, void (*wake)(void* data), void* data);
  /* Asks generation to stop; returns at once. Generating turns false soon. */
  void (*Cancel)(void* self);
  /* Waits for the generating thread; after it Wake is never called again. */
  void (*Finish)(void* self);
  /* Pages ready so far; *generating is 1 while more may come. The first
   * call after generation ended by an error shows that error. */
  int (*Pages)(void* self, int* generating);
  void (*PageSize)(void* self, int page, double* widthMM, double* lengthMM);
  /* Paints the page with its top left at the context's origin, at that many
   * device pixels per millimetre. */
  void (*Paint)(void* self, int page, cairo_t* cr, double pixelsPerMM);

  int (*PrinterCount)(void* self);
  /* Valid until the next call; null for an index out of range. */
  const char* (*PrinterName)(void* self, int index);
  /* The printer and copies the window's prints go to (-1: the default). */
  void (*ChosenPrinter)(void* self, int* index, int* copies);
  void (*ChoosePrinter)(void* self, int index, int copies);

  /* On the chosen printer: a new run from the first record, or the pages of
   * the saved report shown. */
  int (*Print)(void* self);
  /* The pages shown, in the saved-report format. */
  int (*Save)(void* self, const char* path);
  /* Written in that format: a new run from the first record, or the pages
   * of the saved report shown. */
  int (*Export)(void* self, const char* path, const char* format);
  /* Shows a saved report instead of the run's pages. */
  int (*Open)(void* self, const char* path);
} KolvexPreviewDocument;

typedef struct KolvexProgressWindow KolvexProgressWindow;

typedef struct KolvexWindowingApi {
  uint32_t Version;
  uint32_t Size; /* of this struct, as the module knows it */
  /* 1 when a screen is there: GTK runs, or could be started now. */
  int (*HasScreen)(void);
  /* A modal box with the text and an OK button, centred on the screen;
   * returns once closed. 0 at once when there is no screen. */
  int (*MessageBox)(const char* text);
  /* The modal preview window; returns when the user closes it, generation
   * stopped. 0 at once when there is no screen. */
  int (*Preview)(const KolvexPreviewDocument* document);
  /* Null when there is no screen or GTK belongs to another thread. */
  KolvexProgressWindow* (*OpenProgress)(const char* title);
  /* Shows that the page is generated; 0 once the user asked to cancel. */
  int (*ProgressPage)(KolvexProgressWindow* window, int page);
  void (*ProgressSending)(KolvexProgressWindow* window);
  void (*CloseProgress)(KolvexProgressWindow* window);
} KolvexWindowingApi;

/* The module's one export; null for a version it does not speak. */
typedef const KolvexWindowingApi* (*KolvexWindowingEntry)(uint32_t version);

#ifdef __cplusplus
}
#endif
