/*
 * Shows a document in a modal preview window and returns once it is closed. RunGtkPreview builds
 * the window on GTK's thread, and Run starts the document and stays in a main loop of its own.
 * News from the document's thread comes through Wake, which queues OnWake on the main context;
 * Refresh then reads the page count and state anew. Toolbar clicks and command keys pass through
 * Do, one at a time. Close cancels generation, waits for its end, finishes the document and quits
 * the loop, after which the destructor removes the widgets.
 */
#include "GtkPreviewWindow.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <memory>
#include <string>

#include "GtkContext.h"
#include "GtkFileDialogs.h"
#include "GtkPageView.h"
#include "GtkPrinterDialog.h"
#include "MainContextHandOver.h"

namespace kolvex::gtk {
namespace {

class PreviewWindow;

// Carries the document thread's news to the window. It may outlive the
// window: a wake still queued when the window closes finds no window.
struct Waker : std::enable_shared_from_this<Waker> {
  PreviewWindow* Window = nullptr;  // touched on GTK's thread only
  std::atomic<bool> Queued{false};  // one wake queued at a time
};

class PreviewWindow {
 public:
  explicit PreviewWindow(const KolvexPreviewDocument& document);
  ~PreviewWindow();
  PreviewWindow(const PreviewWindow&) = delete;
  PreviewWindow& operator=(const PreviewWindow&) = delete;

  void Run();
  void Refresh();

 private:
  using Command = void (PreviewWindow::*)();
  // What a toolbar button needs to run its command: GTK hands a callback one pointer only, and a
  // member function needs its object as well.
  struct Binding {
    PreviewWindow* Window;
    Command Run;
  };

  GtkToolItem* AddButton(const char* icon, const char* label, Command command);
  void AddSeparator();
  void AddPageEntry();
  void Do(Command command);

  void First() { view_.ShowPage(0); }
  // The steps need no bounds check, as ShowPage clamps: page -1 becomes 0, and with no pages Last
  // ends at 0 too.
  void Previous() { view_.ShowPage(view_.Page() - 1); }
  void Next() { view_.ShowPage(view_.Page() + 1); }
  void Last() { view_.ShowPage(view_.PageCount() - 1); }
  void FitWidth() { view_.ZoomToWidth(); }
  void FitPage() { view_.ZoomToPage(); }
  void Actual() { view_.ZoomActual(); }
  void ZoomIn() { view_.ZoomIn(); }
  void ZoomOut() { view_.ZoomOut(); }
  void SetUpPrinter();
  void Print();
  void Save();
  void Export();
  void Open();
  void Close();

  // Printing, saving and exporting wait for this, since a document still being generated lacks its
  // last pages.
  bool HasEveryPage() const { return !generating_ && view_.PageCount() > 0; }
  void UpdateControls();

  static void Wake(void* waker);
  static gboolean OnWake(gpointer held);
  static gboolean OnKey(GtkWidget* widget, GdkEventKey* event, gpointer self);
  static gboolean OnDelete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void OnPageEntered(GtkEntry* entry, gpointer self);

  const KolvexPreviewDocument& document_;
  // Shared, because each queued wake holds a reference as well.
  std::shared_ptr<Waker> waker_ = std::make_shared<Waker>();
  PageView view_;
  GtkWidget* window_;
  GtkWidget* toolbar_;
  GtkWidget* pageEntry_ = nullptr;
  GtkWidget* pageTotal_ = nullptr;
  GtkToolItem *first_, *previous_, *next_, *last_;
  GtkToolItem *setUp_, *print_, *save_, *export_;
  GMainLoop* loop_ = nullptr;
  // True from the start, so that the first Refresh that finds generation over counts as its end.
  bool generating_ = true;
  bool busy_ = false;  // a command is running: printing dispatches events
  // Once set it stays set: Do refuses every command while the window waits to go.
  bool closing_ = false;
};

PreviewWindow::PreviewWindow(const KolvexPreviewDocument& document)
    : document_(document), view_(document, document.InitialZoom) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_modal(GTK_WINDOW(window_), TRUE);
  gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  // The size used when no monitor is found. A work area of 1920 by 1080 gives a window of 1536 by
  // 972, and small screens still get 480 by 360.
  GdkRectangle area{0, 0, 1024, 768};
  if (GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default()))
    gdk_monitor_get_workarea(monitor, &area);
  else if (GdkMonitor* any = gdk_display_get_monitor(gdk_display_get_default(), 0))
    gdk_monitor_get_workarea(any, &area);
  gtk_window_set_default_size(GTK_WINDOW(window_), std::max(area.width * 4 / 5, 480),
                              std::max(area.height * 9 / 10, 360));
  g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKey), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);

  toolbar_ = gtk_toolbar_new();
  gtk_toolbar_set_style(GTK_TOOLBAR(toolbar_), GTK_TOOLBAR_ICONS);
  first_ = AddButton("go-first-symbolic", "Primera página", &PreviewWindow::First);
  previous_ = AddButton("go-previous-symbolic", "Página anterior", &PreviewWindow::Previous);
  AddPageEntry();
  next_ = AddButton("go-next-symbolic", "Página siguiente", &PreviewWindow::Next);
  last_ = AddButton("go-last-symbolic", "Última página", &PreviewWindow::Last);
  AddSeparator();
  AddButton("zoom-fit-best-symbolic", "Ajustar al ancho", &PreviewWindow::FitWidth);
  AddButton("view-paged-symbolic", "Página completa", &PreviewWindow::FitPage);
  AddButton("zoom-original-symbolic", "100 %", &PreviewWindow::Actual);
  AddButton("zoom-in-symbolic", "Acercar", &PreviewWindow::ZoomIn);
  AddButton("zoom-out-symbolic", "Alejar", &PreviewWindow::ZoomOut);
  AddSeparator();
  setUp_ = AddButton("document-page-setup-symbolic", "Configurar impresora",
                     &PreviewWindow::SetUpPrinter);
  print_ = AddButton("document-print-symbolic", "Imprimir", &PreviewWindow::Print);
  AddSeparator();
  save_ = AddButton("document-save-symbolic", "Guardar", &PreviewWindow::Save);
  export_ = AddButton("document-send-symbolic", "Exportar", &PreviewWindow::Export);
  AddButton("document-open-symbolic", "Abrir", &PreviewWindow::Open);
  AddSeparator();
  AddButton("window-close-symbolic", "Cerrar", &PreviewWindow::Close);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(box), toolbar_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), view_.Widget(), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box);

  // Connected only now that the buttons and the page entry exist, because UpdateControls touches
  // them all.
  view_.Changed = [this] { UpdateControls(); };
  waker_->Window = this;
  UpdateControls();
}

PreviewWindow::~PreviewWindow() {
  waker_->Window = nullptr;
  // Takes the toolbar, the view's widgets and the button bindings along. It must come before view_
  // is destroyed, which happens after this body, as the widgets' signals point into it.
  gtk_widget_destroy(window_);
  if (loop_) g_main_loop_unref(loop_);
}

GtkToolItem* PreviewWindow::AddButton(const char* icon, const char* label, Command command) {
  GtkWidget* image = gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_LARGE_TOOLBAR);
  GtkToolItem* button = gtk_tool_button_new(image, label);
  gtk_tool_item_set_tooltip_text(button, label);
  // Owned by the signal connection: the function given with it deletes the binding when the button
  // goes.
  auto* binding = new Binding{this, command};
  g_signal_connect_data(
      button, "clicked", G_CALLBACK(+[](GtkToolButton*, gpointer data) {
        auto* bound = static_cast<Binding*>(data);
        bound->Window->Do(bound->Run);
      }),
      binding, [](gpointer data, GClosure*) { delete static_cast<Binding*>(data); },
      static_cast<GConnectFlags>(0));
  gtk_toolbar_insert(GTK_TOOLBAR(toolbar_), button, -1);
  return button;
}

void PreviewWindow::AddSeparator() {
  gtk_toolbar_insert(GTK_TOOLBAR(toolbar_), gtk_separator_tool_item_new(), -1);
}

void PreviewWindow::AddPageEntry() {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_margin_start(box, 6);
  gtk_widget_set_margin_end(box, 6);
  pageEntry_ = gtk_entry_new();
  gtk_entry_set_width_chars(GTK_ENTRY(pageEntry_), 5);
  gtk_entry_set_alignment(GTK_ENTRY(pageEntry_), 1);
  gtk_widget_set_tooltip_text(pageEntry_, "Número de página");
  // Sent when Enter is pressed, so a half-typed number moves nothing.
  g_signal_connect(pageEntry_, "activate", G_CALLBACK(OnPageEntered), this);
  pageTotal_ = gtk_label_new("");
  gtk_label_set_width_chars(GTK_LABEL(pageTotal_), 10);
  gtk_label_set_xalign(GTK_LABEL(pageTotal_), 0);
  gtk_box_pack_start(GTK_BOX(box), gtk_label_new("Página"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), pageEntry_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), pageTotal_, FALSE, FALSE, 0);
  GtkToolItem* item = gtk_tool_item_new();
  gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
  gtk_container_add(GTK_CONTAINER(item), box);
  gtk_toolbar_insert(GTK_TOOLBAR(toolbar_), item, -1);
}

// One command at a time: printing shows its progress by dispatching events,
// and a second command must not start inside the first.
void PreviewWindow::Do(Command command) {
  if (busy_ || closing_) return;
  busy_ = true;
  // Greys the buttons out while the command runs; those that stay enabled are stopped by the check
  // above.
  UpdateControls();
  (this->*command)();
  busy_ = false;
  // After Close the window is hidden and about to go, so its controls are left alone.
  if (!closing_) UpdateControls();
}

void PreviewWindow::UpdateControls() {
  const int pages = view_.PageCount();
  const int page = view_.Page();
  const bool idle = !busy_;
  // Pages count from 0. With 5 pages, page 4 is the last: 4 + 1 is not below 5, so next and last
  // are greyed out.
  gtk_widget_set_sensitive(GTK_WIDGET(first_), idle && page > 0);
  gtk_widget_set_sensitive(GTK_WIDGET(previous_), idle && page > 0);
  gtk_widget_set_sensitive(GTK_WIDGET(next_), idle && page + 1 < pages);
  gtk_widget_set_sensitive(GTK_WIDGET(last_), idle && page + 1 < pages);
  gtk_widget_set_sensitive(GTK_WIDGET(setUp_), idle);
  gtk_widget_set_sensitive(GTK_WIDGET(print_), idle && HasEveryPage());
  gtk_widget_set_sensitive(GTK_WIDGET(export_), idle && HasEveryPage());
  gtk_widget_set_sensitive(GTK_WIDGET(save_), idle && HasEveryPage());

  // A wake can come at any moment, so the entry is left alone while it has the focus; otherwise
  // each new page would wipe out the number being typed.
  if (!gtk_widget_has_focus(pageEntry_))
    gtk_entry_set_text(GTK_ENTRY(pageEntry_), pages > 0 ? std::to_string(page + 1).c_str() : "");
  // Reads "de 12…" while pages are still coming and "de 12" afterwards.
  const std::string total = "de " + std::to_string(pages) + (generating_ ? "…" : "");
  gtk_label_set_text(GTK_LABEL(pageTotal_), total.c_str());

  std::string title = "Vista previa";
  if (document_.Title && *document_.Title) title += std::string(" - ") + document_.Title;
  // A title in Latin-1 reaches every X client as plain text.
  if (generating_) title += " (generando páginas)";
  gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
}

void PreviewWindow::Run() {
  gtk_widget_show_all(window_);
  view_.Focus();
  // The document gets a bare pointer, which is good as long as waker_ lives. Close sees generation
  // end and calls Finish before the window is destroyed.
  document_.Start(document_.Self, Wake, waker_.get());
  // Shows pages that are there already without waiting for a wake.
  Refresh();
  loop_ = g_main_loop_new(nullptr, FALSE);
  // Blocks here, dispatching events, until Close quits the loop.
  g_main_loop_run(loop_);
}

void PreviewWindow::Refresh() {
  int generating = 0;
  const int pages = document_.Pages(document_.Self, &generating);
  // True once, when generation goes from running to ended. Pages painted earlier may lack the
  // totals, so the view is painted again.
  const bool ended = generating_ && !generating;
  // Set before SetPageCount, whose Changed callback runs UpdateControls and reads it.
  generating_ = generating != 0;
  view_.SetPageCount(pages);
  // Totals such as the page count are known from now on.
  if (ended) view_.Repaint();
  UpdateControls();
}

void PreviewWindow::SetUpPrinter() { RunPrinterDialog(GTK_WINDOW(window_), document_); }

void PreviewWindow::Print() {
  // Tested again here, because the keyboard reaches the command even when its button is greyed
  // out.
  if (HasEveryPage()) document_.Print(document_.Self);
}

void PreviewWindow::Save() {
  if (!HasEveryPage()) return;
  const std::string path =
      ChooseSavedReportToWrite(GTK_WINDOW(window_), document_.SavedReportLabel);
  // An empty path means the dialog was cancelled.
  if (!path.empty()) document_.Save(document_.Self, path.c_str());
}

void PreviewWindow::Export() {
  if (!HasEveryPage()) return;
  std::string path, format;
  if (ChooseExport(GTK_WINDOW(window_), document_.ExportFormats, document_.ExportLabels, path,
                   format))
    document_.Export(document_.Self, path.c_str(), format.c_str());
}

void PreviewWindow::Open() {
  const std::string path = ChooseSavedReportToRead(GTK_WINDOW(window_), document_.SavedReportLabel);
  // On cancelling or failure the window keeps what it shows.
  if (path.empty() || !document_.Open(document_.Self, path.c_str())) return;
  generating_ = false;
  // The old page number means nothing in the new document, and page 0 is valid for any count.
  view_.ShowPage(0);
  Refresh();
  // The kept picture is known only by page and scale. If page 0 was already shown at this scale,
  // the old document's picture would stay without this.
  view_.Repaint();
}

// Generation stops before the window goes: the document's thread may be
// waiting for this one (a message box), so events are dispatched meanwhile.
void PreviewWindow::Close() {
  if (closing_) return;
  // Set before the loop below, which still dispatches clicks and keys: Do turns them away from
  // here on.
  closing_ = true;
  // Wakes that are still queued find no window and refresh nothing.
  waker_->Window = nullptr;
  document_.Cancel(document_.Self);
  gtk_widget_hide(window_);
  for (;;) {
    int generating = 0;
    document_.Pages(document_.Self, &generating);
    if (!generating) break;
    // Sleeps until an event arrives. A wake counts as one even without a window, so the document
    // has to call Wake after its generation ends for this loop to notice promptly.
    g_main_context_iteration(nullptr, TRUE);
  }
  document_.Finish(document_.Self);
  // Run returns after this, and the window is destroyed in RunGtkPreview, not here.
  if (loop_) g_main_loop_quit(loop_);
}

void PreviewWindow::Wake(void* data) {
  auto* waker = static_cast<Waker*>(data);
  // Several calls before GTK gets round to them make one wake: five new pages cause one Refresh,
  // which reads the total anyway.
  if (waker->Queued.exchange(true)) return;
  // A reference on the heap keeps the Waker alive while the wake is queued, even if the window
  // closes first.
  auto* held = new std::shared_ptr<Waker>(waker->shared_from_this());
  HandOver(held);
  // The last function runs when the source is removed, whether or not OnWake ran, and so it is the
  // one place that deletes the reference. HandOver above pairs with TakeOver on the same pointer
  // here and in OnWake.
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, OnWake, held, [](gpointer queued) {
    TakeOver(queued);
    delete static_cast<std::shared_ptr<Waker>*>(queued);
  });
}

gboolean PreviewWindow::OnWake(gpointer held) {
  TakeOver(held);
  const std::shared_ptr<Waker>& waker = *static_cast<std::shared_ptr<Waker>*>(held);
  // Cleared before Refresh: news that arrives while it reads the pages queues another wake instead
  // of being lost.
  waker->Queued = false;
  if (waker->Window) waker->Window->Refresh();
  return G_SOURCE_REMOVE;
}

// Runs before the focused widget sees the key. TRUE keeps the key from it, even when Do refuses
// the command; FALSE passes the key on.
gboolean PreviewWindow::OnKey(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* window = static_cast<PreviewWindow*>(self);
  // Leaves Caps Lock and Num Lock out of the modifiers.
  const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  const bool control = (modifiers & GDK_CONTROL_MASK) != 0;
  // Typing a page number keeps its editing keys.
  const bool editing = gtk_widget_has_focus(window->pageEntry_);
  Command command = nullptr;
  switch (event->keyval) {
    case GDK_KEY_Escape:
      command = &PreviewWindow::Close;
      break;
    // Works while a page number is typed too, since a one-line entry has no use for these keys;
    // Home and End stay with the entry.
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
      command = &PreviewWindow::Next;
      break;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
      command = &PreviewWindow::Previous;
      break;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
      if (!editing) command = &PreviewWindow::First;
      break;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
      if (!editing) command = &PreviewWindow::Last;
      break;
    case GDK_KEY_plus:
    // On many keyboards plus is Shift with this key, so zooming in needs no Shift.
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add:
      if (!editing && !control) command = &PreviewWindow::ZoomIn;
      break;
    case GDK_KEY_minus:
    case GDK_KEY_KP_Subtract:
      if (!editing && !control) command = &PreviewWindow::ZoomOut;
      break;
    case GDK_KEY_p:
    // Shift or Caps Lock turns the key into its capital, so both are listed for each letter.
    case GDK_KEY_P:
      if (control) command = &PreviewWindow::Print;
      break;
    case GDK_KEY_s:
    case GDK_KEY_S:
      if (control) command = &PreviewWindow::Save;
      break;
    case GDK_KEY_o:
    case GDK_KEY_O:
      if (control) command = &PreviewWindow::Open;
      break;
    case GDK_KEY_e:
    case GDK_KEY_E:
      if (control) command = &PreviewWindow::Export;
      break;
    default:
      break;
  }
  if (!command) return FALSE;
  window->Do(command);
  return TRUE;
}

gboolean PreviewWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
  // Through Do, so a close asked for while another command runs is ignored.
  static_cast<PreviewWindow*>(self)->Do(&PreviewWindow::Close);
  return TRUE;  // the window goes when Run ends
}

void PreviewWindow::OnPageEntered(GtkEntry* entry, gpointer self) {
  auto* window = static_cast<PreviewWindow*>(self);
  const std::string text = gtk_entry_get_text(entry);
  const char* begin = text.c_str();
  while (*begin == ' ') ++begin;
  int number = 0;
  // Reads the leading digits: "12abc" gives 12, while "abc" or a number too big for an int leaves
  // the page as it is.
  const auto [end, error] = std::from_chars(begin, text.c_str() + text.size(), number);
  if (error == std::errc() && end != begin) window->view_.ShowPage(number - 1);
  // The entry must lose the focus before UpdateControls, which then writes the page really shown:
  // 99 typed with 12 pages ends as 12.
  window->view_.Focus();
  window->UpdateControls();
}

}  // namespace

bool RunGtkPreview(const KolvexPreviewDocument& document) {
  if (!StartGtk()) return false;
  bool shown = false;
  OnGtkThread([&] {
    {
      // The inner block destroys the window before DispatchPending, which can then take it off the
      // screen.
      PreviewWindow window(document);
      window.Run();
    }
    // Without a main loop of the host's the window would stay on screen.
    DispatchPending();
    // Not reached if the window throws; OnGtkThread swallows the exception and the result stays
    // false.
    shown = true;
  });
  return shown;
}

}  // namespace kolvex::gtk
