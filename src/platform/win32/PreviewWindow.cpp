/*
 * Shows a report's pages in a modal window of its own, while the run may still be making them.
 * Buttons, menu items and shortcut keys become command ids that reach one dispatcher, which moves
 * between pages, changes the zoom, or asks for a file or printer and passes the work to the
 * document object. The generating thread only posts a message; window state such as the page
 * index, zoom and scroll offsets is changed on the window's own thread. Every change of page, zoom
 * or size recomputes the scroll bars first, because painting uses the offsets they clamp.
 */
#include "platform/win32/PreviewWindow.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cwchar>
#include <exception>
#include <span>
#include <string>

#include "engine/KolvexError.h"
#include "engine/Messages.h"
#include "engine/PreviewChoices.h"
#include "engine/QRPrinter.h"
#include "engine/QuickRep.h"
#include "engine/TextEncoding.h"
#include "engine/Units.h"
#include "platform/PrintJob.h"
#include "platform/win32/ApplicationWindow.h"
#include "platform/win32/CommonControls.h"
#include "platform/win32/CommonDialogs.h"
#include "platform/win32/DisabledTaskWindows.h"
#include "platform/win32/GdiObjects.h"
#include "platform/win32/LibraryText.h"
#include "platform/win32/WideText.h"

namespace kolvex {
namespace {

constexpr wchar_t kViewClass[] = L"KolvexVistaPagina";
// In the WM_APP range, so it can't collide with the system's own messages. It carries no data: the
// handler reads the document's current state, and several queued ones do no harm.
constexpr UINT kPagesChanged = WM_APP + 1;

// One id serves a command's button, menu item and shortcut key, so all three meet in Command.
// kGoTo has no button or menu item and comes from Enter in the number field; kPageNumber is that
// field's control id and not a command.
enum CommandId : int {
  kFirst = 100,
  kPrevious,
  kNext,
  kLast,
  kGoTo,
  kZoomToWidth,
  kWholePage,
  kActualSize,
  kZoomIn,
  kZoomOut,
  kPrinterSetup,
  kPrint,
  kSave,
  kExport,
  kOpen,
  kClose,
  kPageNumber,
};

// Id is both the button's control id and its menu item's id, which lets UpdateControls enable or
// grey the two together.
struct ButtonSpec {
  int Id;
  const wchar_t* Text;
  const wchar_t* Tip;
};

// The toolbar, in order; the page number goes after the first four.
constexpr ButtonSpec kButtons[] = {
    {kFirst, L"|<", L"Primera p\u00e1gina (Inicio)"},
    {kPrevious, L"<", L"P\u00e1gina anterior (Re P\u00e1g)"},
    {kNext, L">", L"P\u00e1gina siguiente (Av P\u00e1g)"},
    {kLast, L">|", L"\u00daltima p\u00e1gina (Fin)"},
    {kZoomToWidth, L"Ancho", L"Ajustar al ancho"},
    {kWholePage, L"P\u00e1gina", L"P\u00e1gina completa"},
    {kActualSize, L"100 %", L"100 %"},
    {kZoomIn, L"+", L"Acercar (+)"},
    {kZoomOut, L"\u2212", L"Alejar (\u2212)"},
    {kPrinterSetup, L"Impresora\u2026", L"Configurar impresora"},
    {kPrint, L"Imprimir", L"Imprimir (Ctrl+P)"},
    {kSave, L"Guardar", L"Guardar (Ctrl+S)"},
    {kExport, L"Exportar", L"Exportar (Ctrl+E)"},
    {kOpen, L"Abrir", L"Abrir un reporte guardado (Ctrl+O)"},
    {kClose, L"Cerrar", L"Cerrar (Esc)"},
};
// PlaceControls puts the number field after this many buttons, so it has to change if the page
// buttons at the head of kButtons do.
constexpr std::size_t kPageButtons = 4;

// Buttons fill it less a gap above and below: 32 - 2 * 4 = 24 pixels, which is also their least
// width.
constexpr int kToolbarHeight = 32;
constexpr int kGap = 4;
constexpr int kPaperMargin = 16;  // grey around the paper
// Pixels moved by an arrow key or a scroll bar arrow; a wheel notch moves three of these, 120
// pixels.
constexpr int kLineScroll = 40;

// Commands that need every page of the document.
bool NeedsWholeDocument(int id) {
  // Open isn't among them, so a saved report can be asked for while pages are still being
  // generated.
  return id == kPrint || id == kSave || id == kExport || id == kPrinterSetup;
}

// A stock object belongs to the system, so no one here deletes it.
HFONT GuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// Measures with the font the controls are given, not the one the window's DC starts with, or the
// widths worked out in PlaceControls would not fit the text.
int TextWidth(HWND window, const wchar_t* text) {
  WindowDC dc(window);
  SelectedObject font(dc.get(), GuiFont());
  SIZE size{};
  GetTextExtentPoint32W(dc.get(), text, static_cast<int>(std::wcslen(text)), &size);
  return size.cx;
}

// The text after each tab is only shown at the right of the item; the keys themselves work through
// MakeAccelerators, so a changed shortcut must be changed in both. The popups belong to the bar
// once appended and are destroyed with it.
HMENU MakeMenu() {
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, kOpen, L"&Abrir\u2026\tCtrl+O");
  AppendMenuW(file, MF_STRING, kSave, L"&Guardar\u2026\tCtrl+S");
  AppendMenuW(file, MF_STRING, kExport, L"&Exportar\u2026\tCtrl+E");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING, kPrinterSetup, L"&Configurar impresora\u2026");
  AppendMenuW(file, MF_STRING, kPrint, L"&Imprimir\tCtrl+P");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING, kClose, L"&Cerrar\tEsc");
  HMENU view = CreatePopupMenu();
  AppendMenuW(view, MF_STRING, kFirst, L"&Primera p\u00e1gina\tInicio");
  AppendMenuW(view, MF_STRING, kPrevious, L"P\u00e1gina &anterior\tRe P\u00e1g");
  AppendMenuW(view, MF_STRING, kNext, L"P\u00e1gina &siguiente\tAv P\u00e1g");
  AppendMenuW(view, MF_STRING, kLast, L"\u00da&ltima p\u00e1gina\tFin");
  AppendMenuW(view, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(view, MF_STRING, kZoomToWidth, L"Ajustar al a&ncho");
  AppendMenuW(view, MF_STRING, kWholePage, L"P\u00e1gina &completa");
  AppendMenuW(view, MF_STRING, kActualSize, L"&100 %");
  AppendMenuW(view, MF_STRING, kZoomIn, L"Acerca&r\t+");
  AppendMenuW(view, MF_STRING, kZoomOut, L"Ale&jar\t\u2212");
  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&Archivo");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"&Ver");
  return bar;
}

// An accelerator matches its modifiers exactly, so the plus key needs one entry with Shift and one
// without, since layouts differ in which of them types the sign. The keypad has codes of its own.
// If the table can't be made, PreTranslate finds a null handle and the window works without
// shortcuts.
HACCEL MakeAccelerators() {
  ACCEL keys[] = {
      {FVIRTKEY, VK_HOME, kFirst},
      {FVIRTKEY, VK_PRIOR, kPrevious},
      {FVIRTKEY, VK_NEXT, kNext},
      {FVIRTKEY, VK_END, kLast},
      {FVIRTKEY, VK_ADD, kZoomIn},
      {FVIRTKEY, VK_OEM_PLUS, kZoomIn},
      {FVIRTKEY | FSHIFT, VK_OEM_PLUS, kZoomIn},
      {FVIRTKEY, VK_SUBTRACT, kZoomOut},
      {FVIRTKEY, VK_OEM_MINUS, kZoomOut},
      {FVIRTKEY | FCONTROL, 'P', kPrint},
      {FVIRTKEY | FCONTROL, 'S', kSave},
      {FVIRTKEY | FCONTROL, 'E', kExport},
      {FVIRTKEY | FCONTROL, 'O', kOpen},
      {FVIRTKEY, VK_ESCAPE, kClose},
  };
  return CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));
}

// Runs a command's work; its errors reach the user as every message does.
template <class Work>
void Reporting(Work&& work) {
  // Stopping the error here lets the rest of Command and the message loop carry on, so a failed
  // print or save leaves the preview open.
  try {
    work();
  } catch (...) {
    ShowCurrentError();
  }
}

// Rethrows the stored error so that it takes the same path to the user as one thrown by a command.
// A null pointer means the run had no error, and nothing is shown.
void ShowFailure(const std::exception_ptr& failure) {
  if (failure) Reporting([&] { std::rethrow_exception(failure); });
}

// The calling thread's window procedures may not let anything escape into the system.
template <class Handler>
LRESULT Guarded(Handler&& handler, HWND window, UINT message, WPARAM w, LPARAM l) noexcept {
  // An exception must not unwind through the system's frames that called the window procedure. The
  // message then gets its default handling instead.
  try {
    return handler();
  } catch (...) {
    return DefWindowProcW(window, message, w, l);
  }
}

// A file dialog's filter list: label and pattern of each kind, each ended
// by a zero, and one more zero at the end.
std::wstring FileFilter(std::span<const PreviewFileKind> kinds) {
  // A kind with label A and format b gives A, zero, *.b, zero, and then the closing zero. The
  // zeros are part of the string, so it has to be passed on as a pointer to the whole buffer and
  // never rebuilt from a plain C string, which would end at the first one.
  std::wstring filter;
  for (const PreviewFileKind& kind : kinds) {
    filter += WideFromUtf8(kind.Label);
    filter += L'\0';
    filter += L"*." + WideFromUtf8(kind.Format);
    filter += L'\0';
  }
  filter += L'\0';
  return filter;
}

}  // namespace

PreviewWindow::PreviewWindow(TQuickRep& report, PreviewCommands commands)
    : document_(report, std::move(commands), [] { return std::make_unique<GdiTextMetrics>(); }),
      painter_(metrics_, DocumentTotals{}) {
  // Any initial zoom other than the two fitting ones starts as a fixed scale, which is set just
  // below to actual size.
  zoom_ = report.PrevInitialZoom == qrZoomToWidth ? Zoom::ToWidth
          : report.PrevInitialZoom == qrZoomToFit ? Zoom::WholePage
                                                  : Zoom::Fixed;
  {
    WindowDC screen(nullptr);
    // Scales are in pixels per millimetre: at 96 dots per inch, 96 / 25.4 is about 3.78.
    // actualScale_ stays as the 100 % that the zoom limits in Scale are measured from, while
    // fixedScale_ changes with the zoom commands.
    actualScale_ = fixedScale_ = GetDeviceCaps(screen.get(), LOGPIXELSX) / kMMPerInch;
  }

  const HINSTANCE instance = LibraryInstance();
  // A class left behind by an earlier preview would point at its procedure: made anew.
  UnregisterClassW(kFrameClass, instance);
  UnregisterClassW(kViewClass, instance);
  WNDCLASSW frame{};
  frame.lpfnWndProc = FrameProcedure;
  frame.hInstance = instance;
  frame.hCursor = LoadCursor(nullptr, IDC_ARROW);
  frame.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  frame.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  frame.lpszClassName = kFrameClass;
  WNDCLASSW view{};
  view.lpfnWndProc = ViewProcedure;
  view.hInstance = instance;
  view.hCursor = LoadCursor(nullptr, IDC_ARROW);
  view.lpszClassName = kViewClass;
  // Windows refuses to unregister a class that still has a window, and to register a name already
  // taken. A second preview opened while one is up therefore ends in the error below.
  classesRegistered_ = RegisterClassW(&frame) && RegisterClassW(&view);
  if (!classesRegistered_) throw KolvexError("ERROR: No se puede abrir la ventana de vista previa");

  if (!LoadCommonControls())
    throw KolvexError("ERROR: No se puede abrir la ventana de vista previa: falta comctl32.dll");

  // Owned by the library's window when it lives on this thread: above it, never in the way.
  HWND owner = ApplicationWindow();
  if (!IsApplicationWindowOfThisThread(owner)) owner = nullptr;
  // These values stand if the system call fails. The window takes nine tenths of the work area,
  // centred: in 1920 by 1040 it is 1728 by 936, placed 96 from the left and 52 from the top.
  RECT work{0, 0, 1024, 768};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int width = (work.right - work.left) * 9 / 10, height = (work.bottom - work.top) * 9 / 10;
  std::wstring title = L"Vista previa";
  if (!report.ReportTitle.empty()) title += L" - " + WideFromLibrary(report.ReportTitle);
  // The frame owns the menu once it is created with it; the handle is kept so that UpdateControls
  // can grey its items.
  menu_ = MakeMenu();
  frame_ = CreateWindowExW(WS_EX_APPWINDOW, kFrameClass, title.c_str(),
                           WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                           work.left + (work.right - work.left - width) / 2,
                           work.top + (work.bottom - work.top - height) / 2, width, height, owner,
                           menu_, instance, this);
  if (!frame_) {
    DestroyMenu(menu_);
    menu_ = nullptr;
    throw KolvexError("ERROR: No hay pantalla para la vista previa");
  }
  accelerators_ = MakeAccelerators();
  // Order matters for these three: placing measures and moves controls that must exist, and
  // updating fills in their texts and enabled states.
  CreateControls();
  PlaceControls();
  UpdateControls();
}

PreviewWindow::~PreviewWindow() {
  // The run ends before the window goes, since its thread posts to the frame and uses the
  // document. The classes come last, because they can't be unregistered while a window of theirs
  // exists.
  document_.Stop();
  if (frame_) DestroyWindow(frame_);  // its menu, children and tooltip go with it
  if (accelerators_) DestroyAcceleratorTable(accelerators_);
  if (classesRegistered_) {
    UnregisterClassW(kFrameClass, LibraryInstance());
    UnregisterClassW(kViewClass, LibraryInstance());
  }
}

// Makes the controls with no size, leaving PlaceControls to lay them out. A missing tooltip window
// only costs the tips, but without the view there is nothing to show and it throws.
void PreviewWindow::CreateControls() {
  const HINSTANCE instance = LibraryInstance();
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, frame_,
                             nullptr, instance, nullptr);
  for (const ButtonSpec& command : kButtons) {
    HWND button = CreateWindowExW(
        0, L"BUTTON", command.Text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 0, 0, frame_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(command.Id)), instance, nullptr);
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
    // Kept in the order of kButtons: PlaceControls and UpdateControls use one index for both
    // arrays.
    buttons_.push_back(button);
    if (tooltip_) {
      TOOLINFOW tip{};
      tip.cbSize = TTTOOLINFOW_V1_SIZE;  // understood by every version of the controls
      // The tool is named by its window handle, and the tooltip subclasses the button to see the
      // mouse itself, so the message loop needn't relay anything to it.
      tip.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      tip.hwnd = frame_;
      tip.uId = reinterpret_cast<UINT_PTR>(button);
      tip.lpszText = const_cast<wchar_t*>(command.Tip);
      SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tip));
    }
  }
  pageNumber_ = CreateWindowExW(
      WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_NUMBER | ES_RIGHT | ES_AUTOHSCROLL,
      0, 0, 0, 0, frame_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPageNumber)), instance,
      nullptr);
  SendMessageW(pageNumber_, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
  pageCount_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_CENTERIMAGE, 0, 0, 0,
                               0, frame_, nullptr, instance, nullptr);
  SendMessageW(pageCount_, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), FALSE);
  // Made after the other controls, because OnFrame takes a set view_ as the sign that
  // PlaceControls can run. The last argument is the pointer that ViewProcedure stores for the
  // messages that follow.
  view_ = CreateWindowExW(WS_EX_CLIENTEDGE, kViewClass, L"",
                          WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP, 0, 0, 0, 0,
                          frame_, nullptr, instance, this);
  if (!view_) throw KolvexError("ERROR: No se puede abrir la ventana de vista previa");
}

// Lays the toolbar out from left to right and gives the view all that remains below it. It runs
// again at each resize of the frame.
void PreviewWindow::PlaceControls() {
  RECT client{};
  GetClientRect(frame_, &client);
  const int buttonHeight = kToolbarHeight - 2 * kGap;
  int x = kGap;
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    // Text width plus 16 pixels of padding, but never narrower than it is high: a text 5 pixels
    // wide gives max(24, 21) = 24.
    const int width = std::max(buttonHeight, TextWidth(buttons_[i], kButtons[i].Text) + 16);
    MoveWindow(buttons_[i], x, kGap, width, buttonHeight, TRUE);
    // Buttons stand 2 pixels apart, with 8 after the last page button to set the number field off
    // from them.
    x += width + (i + 1 == kPageButtons ? 2 * kGap : kGap / 2);
    if (i + 1 == kPageButtons) {
      // "Página [ 3 ] de 7" between the page buttons and the zoom.
      const int numberWidth = TextWidth(pageNumber_, L"00000") + 12;
      MoveWindow(pageNumber_, x, kGap + 1, numberWidth, buttonHeight - 2, TRUE);
      x += numberWidth + kGap;
      const int countWidth = TextWidth(pageCount_, L"de 00000\u2026") + 8;
      MoveWindow(pageCount_, x, kGap, countWidth, buttonHeight, TRUE);
      x += countWidth + 2 * kGap;
    }
  }
  // In a frame lower than the toolbar the height would come out negative, so it stops at zero.
  MoveWindow(view_, 0, kToolbarHeight, client.right, std::max(0L, client.bottom - kToolbarHeight),
             TRUE);
}

// Blocks until the window is closed or the thread gets a quit message. The error is shown after
// the inner block, when the window is hidden and the guard over the host's windows has been
// destroyed.
void PreviewWindow::Run() {
  {
    DisabledTaskWindows modal(frame_);
    ShowWindow(frame_, SW_SHOW);
    SetForegroundWindow(frame_);
    SetFocus(view_);
    const HWND frame = frame_;
    // The handle is copied, so the generating thread never reads frame_. Posting doesn't wait for
    // this thread; a sent message would, and the two would hang if this thread were waiting for
    // the run to end.
    document_.Generate([frame] { PostMessageW(frame, kPagesChanged, 0, 0); });
    MSG message;
    while (!closed_) {
      const BOOL got = GetMessageW(&message, nullptr, 0, 0);
      if (got == 0) {
        // The host's own loop must still see its quit.
        PostQuitMessage(static_cast<int>(message.wParam));
        break;
      }
      // A result of -1 is an error and leaves no message to dispatch.
      if (got < 0) break;
      if (PreTranslate(message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    document_.Stop();
    // Hidden before the host's windows come back, so activation returns to them.
    ShowWindow(frame_, SW_HIDE);
  }
  // OnPagesChanged normally takes the failure. This catches one whose notice was still queued when
  // the loop ended; since it is handed out once, it isn't shown twice.
  ShowFailure(document_.TakeFailure());
}

// Sees each message of the loop before it is dispatched, and returns true when it has been dealt
// with. The number field comes first, because Home and End are also shortcuts and would turn the
// page instead of moving the caret. Keys not listed there, such as Escape or Page Down, still act
// as shortcuts while the field has the focus.
bool PreviewWindow::PreTranslate(MSG& message) {
  if (message.hwnd == pageNumber_ && message.message == WM_KEYDOWN) {
    if (message.wParam == VK_RETURN) {
      Command(kGoTo);
      return true;
    }
    // Keys that edit the number stay with it.
    if (message.wParam == VK_HOME || message.wParam == VK_END || message.wParam == VK_LEFT ||
        message.wParam == VK_RIGHT || message.wParam == VK_DELETE || message.wParam == VK_BACK)
      return false;
  }
  if (!IsWindowEnabled(frame_)) return false;  // a dialog of ours is up
  return accelerators_ && TranslateAcceleratorW(frame_, accelerators_, &message);
}

// WM_NCCREATE brings the object's pointer from CreateWindowExW, and it is kept in the window's
// user data. Messages that come before it, or after OnFrame clears it at WM_DESTROY, find null and
// get default handling.
LRESULT CALLBACK PreviewWindow::FrameProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<PreviewWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, w, l);
  return Guarded([&] { return self->OnFrame(window, message, w, l); }, window, message, w, l);
}

LRESULT CALLBACK PreviewWindow::ViewProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<PreviewWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, w, l);
  return Guarded([&] { return self->OnView(window, message, w, l); }, window, message, w, l);
}

// Answers the frame's messages. Some of them arrive while CreateWindowExW is still running, before
// the controls exist, which is why view_ is tested before use.
LRESULT PreviewWindow::OnFrame(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND:
      // Menus and buttons send 0, accelerators 1; the page number's own notices are not commands.
      if (LOWORD(w) != kPageNumber && HIWORD(w) <= 1) {
        Command(LOWORD(w));
        return 0;
      }
      break;
    case WM_SIZE:
      if (view_) PlaceControls();
      return 0;
    case kPagesChanged:
      OnPagesChanged();
      return 0;
    case WM_SETFOCUS:
      // Focus given to the frame goes on to the view, where the arrow keys scroll.
      if (view_) SetFocus(view_);
      return 0;
    case WM_CLOSE:
      // Closing only ends the loop. The window stays until the destructor, so that Run can stop
      // the document and hide the frame in its own order.
      closed_ = true;
      return 0;
    case WM_DESTROY:
      closed_ = true;
      // The object is detached here, so messages that still come while the window is being
      // destroyed no longer reach it.
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      frame_ = nullptr;
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, w, l);
}

// Turns the view's input into calls to Scroll and Command. WM_SIZE can arrive before view_ is set;
// UpdateScrollBars then returns at once, and the handle passed in is used for the repaint.
LRESULT PreviewWindow::OnView(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // painted whole, from a memory bitmap
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      if (dc) PaintView(dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_SIZE:
      UpdateScrollBars();
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_VSCROLL:
      Scroll(SB_VERT, LOWORD(w), 0);
      return 0;
    case WM_HSCROLL:
      Scroll(SB_HORZ, LOWORD(w), 0);
      return 0;
    case WM_MOUSEWHEEL: {
      // Turning the wheel away from the user is positive and scrolls up: one notch gives -1 * 3 *
      // 40 = -120 pixels. With Ctrl held the same sign picks the zoom direction.
      const int notches = GET_WHEEL_DELTA_WPARAM(w) / WHEEL_DELTA;
      if (GET_KEYSTATE_WPARAM(w) & MK_CONTROL)
        Command(notches > 0 ? kZoomIn : kZoomOut);
      else
        Scroll(SB_VERT, SB_THUMBPOSITION, -notches * 3 * kLineScroll);
      return 0;
    }
    case WM_KEYDOWN:
      switch (w) {
        case VK_UP:
          Scroll(SB_VERT, SB_LINEUP, 0);
          return 0;
        case VK_DOWN:
          Scroll(SB_VERT, SB_LINEDOWN, 0);
          return 0;
        case VK_LEFT:
          Scroll(SB_HORZ, SB_LINEUP, 0);
          return 0;
        case VK_RIGHT:
          Scroll(SB_HORZ, SB_LINEDOWN, 0);
          return 0;
        default:
          break;
      }
      break;
    case WM_LBUTTONDOWN:
      SetFocus(window);
      return 0;
    case WM_DESTROY:
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      view_ = nullptr;
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, w, l);
}

// Tells the user to wait when pages are still being made, so callers only need to return on false.
// It tests that the run has ended, not that there are pages.
bool PreviewWindow::IsIdle() {
  if (!document_.Current().Generating) return true;
  ShowMessage("ERROR: Espere a que termine la generacion de las paginas");
  return false;
}

// Runs one command by its id. The page commands don't check their range, because GoTo clamps it:
// the last page of an empty document asks for -1 and gets 0. Work that may throw goes through
// Reporting, so its error is shown here and doesn't reach the window procedure.
void PreviewWindow::Command(int id) {
  if (NeedsWholeDocument(id) && !IsIdle()) return;
  const int pages = document_.Current().Pages;
  switch (id) {
    case kFirst:
      GoTo(0);
      break;
    case kPrevious:
      GoTo(page_ - 1);
      break;
    case kNext:
      GoTo(page_ + 1);
      break;
    case kLast:
      GoTo(pages - 1);
      break;
    case kGoTo: {
      wchar_t text[16] = {};
      GetWindowTextW(pageNumber_, text, static_cast<int>(std::size(text)));
      // The field counts from 1 and page_ from 0: 3 goes to index 2. Empty text reads as 0, gives
      // -1 and is clamped to the first page; 99 in a document of 7 gives 98 and is clamped to
      // index 6.
      GoTo(static_cast<int>(std::wcstol(text, nullptr, 10)) - 1);
      SetFocus(view_);
      break;
    }
    case kZoomToWidth:
      SetZoom(Zoom::ToWidth, 0);
      break;
    case kWholePage:
      SetZoom(Zoom::WholePage, 0);
      break;
    case kActualSize: {
      WindowDC screen(view_);
      SetZoom(Zoom::Fixed, GetDeviceCaps(screen.get(), LOGPIXELSX) / kMMPerInch);
      break;
    }
    case kZoomIn:
    case kZoomOut: {
      const auto page = document_.PageAt(page_);
      // Starts from the scale on the screen, so zooming in from a fitted page takes one step from
      // what is seen. As that scale is already clamped, fixedScale_ goes at most one step past a
      // limit while there is a page.
      const double now = page ? Scale(*page) : fixedScale_;
      SetZoom(Zoom::Fixed, id == kZoomIn ? now * kPreviewZoomStep : now / kPreviewZoomStep);
      break;
    }
    case kPrinterSetup:
      Reporting([&] { ChoosePrinter(); });
      break;
    case kPrint:
      Reporting([&] { Print(); });
      break;
    case kSave:
      Reporting([&] { Save(); });
      break;
    case kExport:
      Reporting([&] { Export(); });
      break;
    case kOpen:
      Reporting([&] { Open(); });
      break;
    case kClose:
      closed_ = true;
      break;
    default:
      return;
  }
  // A clicked button keeps the focus from the page otherwise.
  if (view_ && GetFocus() != pageNumber_) SetFocus(view_);
}

// Handles the notice of a finished page or the end of the run. Later pages only change the count
// and buttons; the view is redrawn when the first page appears and when the totals become known,
// which avoids a repaint for each page.
void PreviewWindow::OnPagesChanged() {
  const PreviewDocument::State state = document_.Current();
  bool repaint = shownPages_ == 0 && state.Pages > 0;  // the first page is there
  shownPages_ = state.Pages;
  // shownTotals_ lets this part run once, even if more notices are waiting when the run has ended.
  if (!state.Generating && !shownTotals_) {
    // The totals are known now: the texts that show them are drawn again, whole.
    shownTotals_ = true;
    painter_.SetTotals(document_.Totals());
    repaint = true;
    ShowFailure(document_.TakeFailure());
  }
  if (repaint) {
    UpdateScrollBars();
    InvalidateRect(view_, nullptr, FALSE);
  }
  UpdateControls();
}

// Brings the number, count, buttons and menu into line with the document. It must follow any
// change of page_ or of the page count.
void PreviewWindow::UpdateControls() {
  const PreviewDocument::State state = document_.Current();
  const std::wstring number = state.Pages > 0 ? std::to_wstring(page_ + 1) : L"";
  // While the user is in the field its text is left alone, or each page that arrives would
  // overwrite what is being typed.
  if (GetFocus() != pageNumber_) SetWindowTextW(pageNumber_, number.c_str());
  const std::wstring count =
      L"de " + std::to_wstring(state.Pages) + (state.Generating ? L"\u2026" : L"");
  SetWindowTextW(pageCount_, count.c_str());
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    const int id = kButtons[i].Id;
    bool enabled = true;
    // An empty document has nothing to print or save. The next two tests set the page buttons: at
    // index 6 of 7 pages, 6 + 1 < 7 is false, so Next and Last are disabled until another page
    // arrives.
    if (NeedsWholeDocument(id)) enabled = !state.Generating && state.Pages > 0;
    if (id == kFirst || id == kPrevious) enabled = page_ > 0;
    if (id == kNext || id == kLast) enabled = page_ + 1 < state.Pages;
    EnableWindow(buttons_[i], enabled ? TRUE : FALSE);
    if (menu_)
      EnableMenuItem(menu_, static_cast<UINT>(id),
                     MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
  }
}

// The one way to change the page from a command; it keeps page_ between 0 and the last index, or 0
// with no pages. A new page starts at its top but keeps the horizontal offset, and asking for the
// current page leaves the vertical one too.
void PreviewWindow::GoTo(int page) {
  const int pages = document_.Current().Pages;
  page = std::clamp(page, 0, std::max(0, pages - 1));
  if (page != page_) {
    page_ = page;
    scrollY_ = 0;
  }
  UpdateScrollBars();
  InvalidateRect(view_, nullptr, FALSE);
  UpdateControls();
}

// The scale counts only for Zoom::Fixed. The fitting modes work theirs out from the window in
// Scale and leave fixedScale_ as it was.
void PreviewWindow::SetZoom(Zoom zoom, double scale) {
  zoom_ = zoom;
  if (zoom == Zoom::Fixed) fixedScale_ = scale;
  UpdateScrollBars();
  InvalidateRect(view_, nullptr, FALSE);
}

// Gives pixels per millimetre for this page at the current zoom and window size. With 800 by 600
// pixels inside the margins and paper of 210 by 297 mm, fitting the width gives 800 / 210 = 3.81,
// and the whole page the smaller of that and 600 / 297 = 2.02. Sizes of zero or less count as 1 to
// avoid dividing by them, and the zoom limits apply to every mode.
double PreviewWindow::Scale(const Page& page) const {
  RECT client{};
  GetClientRect(view_, &client);
  const double width = std::max(1.0, static_cast<double>(client.right - 2 * kPaperMargin));
  const double height = std::max(1.0, static_cast<double>(client.bottom - 2 * kPaperMargin));
  const double paperWidth = page.WidthMM > 0 ? page.WidthMM : 1;
  const double paperLength = page.LengthMM > 0 ? page.LengthMM : 1;
  double scale = fixedScale_;
  if (zoom_ == Zoom::ToWidth) scale = width / paperWidth;
  if (zoom_ == Zoom::WholePage) scale = std::min(width / paperWidth, height / paperLength);
  return std::clamp(scale, actualScale_ * kPreviewMinZoom, actualScale_ * kPreviewMaxZoom);
}

// Clamps both offsets to the page at its present scale and shows them in the bars. Everything that
// moves an offset or changes the page, zoom or size relies on this to bring it back in range. With
// no page the content is 0 and both offsets return to 0.
void PreviewWindow::UpdateScrollBars() {
  if (!view_) return;
  RECT client{};
  GetClientRect(view_, &client);
  const auto page = document_.PageAt(page_);
  const double scale = page ? Scale(*page) : 1;
  const int contentWidth = page ? static_cast<int>(page->WidthMM * scale) + 2 * kPaperMargin : 0;
  const int contentHeight = page ? static_cast<int>(page->LengthMM * scale) + 2 * kPaperMargin : 0;
  scrollX_ = std::clamp(scrollX_, 0, std::max(0, contentWidth - static_cast<int>(client.right)));
  scrollY_ = std::clamp(scrollY_, 0, std::max(0, contentHeight - static_cast<int>(client.bottom)));
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  // The range is inclusive, hence the 1 less. For content of 1154 pixels in a view of 600, the
  // bar's last position is 1153 - 600 + 1 = 553 + 1 = 554, the same limit as the clamp above.
  info.nMax = std::max(0, contentWidth - 1);
  info.nPage = static_cast<UINT>(client.right);
  info.nPos = scrollX_;
  SetScrollInfo(view_, SB_HORZ, &info, TRUE);
  info.nMax = std::max(0, contentHeight - 1);
  info.nPage = static_cast<UINT>(client.bottom);
  info.nPos = scrollY_;
  SetScrollInfo(view_, SB_VERT, &info, TRUE);
}

// Moves one offset by a scroll bar code. A result out of range is fine, since UpdateScrollBars
// clamps it. The left and right codes have the same values as up and down, so one switch serves
// both bars.
void PreviewWindow::Scroll(int bar, int code, int amount) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(view_, bar, &info);
  int& position = bar == SB_VERT ? scrollY_ : scrollX_;
  switch (code) {
    case SB_LINEUP:
      position -= kLineScroll;
      break;
    case SB_LINEDOWN:
      position += kLineScroll;
      break;
    case SB_PAGEUP:
      position -= static_cast<int>(info.nPage);
      break;
    case SB_PAGEDOWN:
      position += static_cast<int>(info.nPage);
      break;
    case SB_THUMBTRACK:
      // Taken from GetScrollInfo, because the position in the message itself has only 16 bits.
      position = info.nTrackPos;
      break;
    case SB_THUMBPOSITION:
      // The wheel uses this code with a distance in pixels. From a scroll bar the amount is 0, and
      // the offset stays where tracking has already put it.
      position += amount;
      break;
    case SB_TOP:
      position = 0;
      break;
    case SB_BOTTOM:
      position = info.nMax;
      break;
    default:
      return;
  }
  UpdateScrollBars();
  InvalidateRect(view_, nullptr, FALSE);
}

// Draws grey, shadow, paper and page into a bitmap and copies it in one step, so nothing half
// drawn is seen; this is why OnView can skip erasing the background. Without a page it writes a
// text that tells a run in progress from an empty report.
void PreviewWindow::PaintView(HDC dc) {
  RECT client{};
  GetClientRect(view_, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  OwnedDC memory(CreateCompatibleDC(dc));
  BitmapObject bitmap(CreateCompatibleBitmap(dc, client.right, client.bottom));
  if (!memory || !bitmap) return;
  {
    // The inner block ends this selection before the bitmap is destroyed, as GDI can't delete a
    // bitmap that is still selected into a DC.
    SelectedObject selected(memory.get(), bitmap.get());
    BrushObject grey(CreateSolidBrush(RGB(128, 128, 128)));
    FillRect(memory.get(), &client,
             grey ? grey.get() : static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    if (const auto page = document_.PageAt(page_)) {
      const double scale = Scale(*page);
      const int paperWidth = std::max(1, static_cast<int>(std::lround(page->WidthMM * scale)));
      const int paperHeight = std::max(1, static_cast<int>(std::lround(page->LengthMM * scale)));
      // Centres paper narrower than the view: with 1000 pixels and paper of 600, 16 + (1000 - 32 -
      // 600) / 2 = 200. Wider paper starts at the margin, moved left by the scroll offset.
      const int left =
          kPaperMargin +
          std::max(0, static_cast<int>(client.right) - 2 * kPaperMargin - paperWidth) / 2 -
          scrollX_;
      const int top = kPaperMargin - scrollY_;
      RECT shadow{left + 4, top + 4, left + paperWidth + 4, top + paperHeight + 4};
      FillRect(memory.get(), &shadow, static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)));
      RECT paper{left, top, left + paperWidth, top + paperHeight};
      FillRect(memory.get(), &paper, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      SavedDCState state(memory.get());
      // Keeps anything the page draws past its edges off the shadow and the grey.
      IntersectClipRect(memory.get(), paper.left, paper.top, paper.right, paper.bottom);
      painter_.Paint(
          memory.get(), *page,
          GdiPageMapping{scale, scale, static_cast<double>(left), static_cast<double>(top)});
    } else {
      const PreviewDocument::State state = document_.Current();
      const wchar_t* text =
          state.Generating ? L"Generando p\u00e1ginas\u2026" : L"El reporte no tiene p\u00e1ginas";
      SelectedObject font(memory.get(), GuiFont());
      SetBkMode(memory.get(), TRANSPARENT);
      SetTextColor(memory.get(), RGB(255, 255, 255));
      DrawTextW(memory.get(), text, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    BitBlt(dc, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY);
  }
}

// Asks for a path to save or open. Nothing is returned when the user cancels or the dialogs can't
// be had, and callers treat both as no choice. filterIndex counts from 1 and may be null; it gives
// the kind selected at first and receives the one the user left selected.
std::optional<std::wstring> PreviewWindow::AskFile(bool save, const wchar_t* filters,
                                                   const wchar_t* extension, DWORD* filterIndex) {
  // The dialog reads this buffer as the initial name, so it must start empty, and writes the
  // chosen path back into it.
  wchar_t path[MAX_PATH * 4] = {};
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = frame_;
  dialog.lpstrFilter = filters;
  dialog.nFilterIndex = filterIndex ? *filterIndex : 1;
  dialog.lpstrFile = path;
  dialog.nMaxFile = static_cast<DWORD>(std::size(path));
  dialog.lpstrDefExt = extension;
  // The host's relative file names must keep meaning what they meant.
  dialog.Flags = OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                 (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  const CommonDialogsApi* dialogs = CommonDialogs();
  if (!dialogs) return std::nullopt;
  const BOOL chosen = save ? dialogs->GetSaveFileName(&dialog) : dialogs->GetOpenFileName(&dialog);
  if (!chosen) return std::nullopt;
  if (filterIndex) *filterIndex = dialog.nFilterIndex;
  return std::wstring(path);
}

// Takes just the device name and the number of copies from the setup dialog; its other settings
// are dropped. Cancelling returns before anything in the document changes.
void PreviewWindow::ChoosePrinter() {
  PRINTDLGW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = frame_;
  dialog.Flags = PD_PRINTSETUP;
  const CommonDialogsApi* dialogs = CommonDialogs();
  if (!dialogs || !dialogs->PrintDlg(&dialog)) return;
  std::wstring name;
  int copies = document_.Copies();
  if (dialog.hDevNames) {
    if (auto* names = static_cast<DEVNAMES*>(GlobalLock(dialog.hDevNames))) {
      // Offsets in DEVNAMES count characters from the start of the structure, so the cast has to
      // come before the addition.
      name = reinterpret_cast<const wchar_t*>(names) + names->wDeviceOffset;
      GlobalUnlock(dialog.hDevNames);
    }
    // The dialog allocates both memory blocks and leaves them to the caller, so each is freed here
    // once its data has been copied.
    GlobalFree(dialog.hDevNames);
  }
  if (dialog.hDevMode) {
    if (auto* mode = static_cast<DEVMODEW*>(GlobalLock(dialog.hDevMode))) {
      // The field is valid only if its flag is set; otherwise the document's own count stays. A
      // count below 1 becomes 1.
      if (mode->dmFields & DM_COPIES) copies = std::max<int>(1, mode->dmCopies);
      GlobalUnlock(dialog.hDevMode);
    }
    GlobalFree(dialog.hDevMode);
  }
  // The list holds the spooler's names in the ANSI code page.
  const std::string chosen = AnsiFromWide(name);
  const std::vector<std::string>& printers = TQRPrinter::Instance().Printers();
  const auto found = std::find(printers.begin(), printers.end(), chosen);
  // The document takes an index into the printer list, and -1 when the chosen name isn't in it.
  document_.ChoosePrinter(found == printers.end() ? -1 : static_cast<int>(found - printers.begin()),
                          copies);
}

void PreviewWindow::Print() { document_.Print(); }

// Offers the saved report kind alone, so the filter index isn't needed. Cancelling leaves the
// document untouched.
void PreviewWindow::Save() {
  const std::wstring filter = FileFilter({&kPreviewSavedReport, 1});
  const auto path = AskFile(true, filter.c_str(), L"kvx", nullptr);
  if (!path) return;
  document_.Save(AnsiFromWide(*path));
}

void PreviewWindow::Export() {
  DWORD filter = 1;
  const std::wstring filters = FileFilter(kPreviewExportKinds);
  const std::wstring first = WideFromUtf8(kPreviewExportKinds[0].Format);
  const auto path = AskFile(true, filters.c_str(), first.c_str(), &filter);
  if (!path) return;
  const std::string file = AnsiFromWide(*path);
  // A name typed with one of the extensions says the format; else the list's choice does.
  const std::size_t chosen = std::clamp<std::size_t>(filter, 1, std::size(kPreviewExportKinds)) - 1;
  std::string kind = kPreviewExportKinds[chosen].Format;
  const std::size_t dot = file.find_last_of('.');
  // A dot followed by a separator belongs to a folder: in C:\out.v2\sales the last dot gives no
  // extension, and the list's choice stands.
  if (dot != std::string::npos && file.find_first_of("\\/", dot) == std::string::npos) {
    // Compared in lower case, so LIST.PDF matches a format named pdf. An unknown extension changes
    // neither the kind nor the file name.
    std::string extension = file.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const PreviewFileKind& known : kPreviewExportKinds)
      if (extension == known.Format) kind = extension;
  }
  document_.Export(file, kind);
}

// Replaces the pages with those of a saved report. If reading it throws, nothing after that call
// runs, and the window keeps its page, offsets and totals.
void PreviewWindow::Open() {
  const std::wstring filter = FileFilter({&kPreviewSavedReport, 1});
  const auto path = AskFile(false, filter.c_str(), L"kvx", nullptr);
  if (!path) return;
  document_.Open(AnsiFromWide(*path));
  // Marks the totals as shown, so a notice still queued from the run doesn't set them again.
  shownTotals_ = true;
  shownPages_ = document_.Current().Pages;
  painter_.SetTotals(document_.Totals());
  page_ = 0;
  // Cleared here because page_ is already 0 when GoTo compares it, and GoTo resets the offset only
  // on a change of page. The call is still needed for the scroll bars, repaint and controls.
  scrollX_ = scrollY_ = 0;
  GoTo(0);
}

}  // namespace kolvex
