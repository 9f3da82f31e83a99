#pragma once

namespace kolvex {

// What every preview window offers, the same on every system. Labels are UTF-8.
struct PreviewFileKind {
  const char* Format;  // as ExportRep takes it, and the file's extension
  const char* Label;   // in the file dialog
};

// The saved-report format: what Save writes and Open reads.
inline constexpr PreviewFileKind kPreviewSavedReport{"kvx", "Informe guardado (*.kvx)"};

// The export dialog's list, in order; the first is the one it starts on.
inline constexpr PreviewFileKind kPreviewExportKinds[] = {
    {"pdf", "Documento PDF (*.pdf)"},
    {"png", "Imágenes PNG (*.png)"},
    {"html", "Página HTML (*.html)"},
    {"xlsx", "Hoja de cálculo Excel (*.xlsx)"},
    kPreviewSavedReport,
};

// Zoom, as multiples of the page's actual size on the screen: smaller is
// unreadable, larger makes pictures of hundreds of megabytes.
inline constexpr double kPreviewZoomStep = 1.25;
inline constexpr double kPreviewMinZoom = 0.1;
inline constexpr double kPreviewMaxZoom = 4;

}  // namespace kolvex
