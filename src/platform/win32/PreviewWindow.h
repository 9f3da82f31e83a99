#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/PreviewCommands.h"
#include "engine/PreviewDocument.h"
#include "platform/win32/GdiPainter.h"
#include "platform/win32/GdiTextMetrics.h"

namespace kolvex {

class TQuickRep;

// The preview window, in plain Win32: the pages of a run shown as they are
// made, page movement, zoom, printer setup, print, save, export and opening
// a saved report. Run makes it modal to the calling thread's windows (the
// host's) and returns once it is closed; a run still going then stops.
// Its frame's window class is "KolvexVistaPrevia".
class PreviewWindow {
 public:
  static constexpr wchar_t kFrameClass[] = L"KolvexVistaPrevia";

  // Throws KolvexError when the window cannot be made (no screen).
  PreviewWindow(TQuickRep& report, PreviewCommands commands);
  ~PreviewWindow();
  PreviewWindow(const PreviewWindow&) = delete;
  PreviewWindow& operator=(const PreviewWindow&) = delete;

  void Run();

 private:
  enum class Zoom { ToWidth, WholePage, Fixed };

  static LRESULT CALLBACK FrameProcedure(HWND window, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK ViewProcedure(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT OnFrame(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT OnView(HWND window, UINT message, WPARAM w, LPARAM l);

  void CreateControls();
  void PlaceControls();
  bool PreTranslate(MSG& message);
  void Command(int id);
  void OnPagesChanged();
  void UpdateControls();

  void GoTo(int page);
  void SetZoom(Zoom zoom, double scale);
  double Scale(const Page& page) const;
  void UpdateScrollBars();
  void Scroll(int bar, int code, int amount);
  void PaintView(HDC dc);

  bool IsIdle();
  void ChoosePrinter();
  void Print();
  void Save();
  void Export();
  void Open();
  // The chosen file, or none when the user cancelled.
  std::optional<std::wstring> AskFile(bool save, const wchar_t* filters, const wchar_t* extension,
                                      DWORD* filterIndex);

  PreviewDocument document_;
  GdiTextMetrics metrics_;  // the window thread's own
  GdiPainter painter_;

  HWND frame_ = nullptr;
  HWND view_ = nullptr;
  HWND pageNumber_ = nullptr;
  HWND pageCount_ = nullptr;
  HWND tooltip_ = nullptr;
  std::vector<HWND> buttons_;
  HACCEL accelerators_ = nullptr;
  HMENU menu_ = nullptr;
  bool classesRegistered_ = false;

  int page_ = 0;
  Zoom zoom_ = Zoom::ToWidth;
  double fixedScale_ = 1;   // pixels per millimetre when the zoom is fixed
  double actualScale_ = 1;  // pixels per millimetre at the page's actual size
  int scrollX_ = 0, scrollY_ = 0;
  int shownPages_ = 0;
  bool shownTotals_ = false;
  bool closed_ = false;
};

}  // namespace kolvex
