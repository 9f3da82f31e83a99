/*
 * Draws the current page of a document inside a scrolled window and keeps its zoom. Page and zoom
 * changes go through ShowPage and SetScale, which drop the painted picture, resize the drawing
 * area and call Changed; the next OnDraw paints the picture anew. While a fit is set, OnAllocate
 * works the scale out again whenever the window gives the scroller a size. Lengths are in
 * millimetres and the scale in pixels per millimetre.
 */
#include "GtkPageView.h"

#include <algorithm>
#include <cmath>

namespace kolvex::gtk {
namespace {

constexpr int kMargin = 12;  // grey around the page, pixels

}  // namespace

PageView::PageView(const KolvexPreviewDocument& document, int initialZoom)
    : document_(document),
      fit_(initialZoom == KOLVEX_ZOOM_PAGE    ? Fit::Page
           : initialZoom == KOLVEX_ZOOM_WIDTH ? Fit::Width
                                              : Fit::None) {
  // There is no allocation to fit to yet, so a fitted view starts at actual size too; OnAllocate
  // corrects it.
  scale_ = ActualScale();
  scroller_ = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller_), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  area_ = gtk_drawing_area_new();
  gtk_widget_set_can_focus(area_, TRUE);
  gtk_container_add(GTK_CONTAINER(scroller_), area_);
  g_signal_connect(area_, "draw", G_CALLBACK(OnDraw), this);
  g_signal_connect(scroller_, "size-allocate", G_CALLBACK(OnAllocate), this);
  Resize();
}

// The widgets are left to the window that holds them. They must be destroyed before this object,
// since their signals carry its address.
PageView::~PageView() { DropPicture(); }

double PageView::ActualScale() const {
  double dpi = gdk_screen_get_resolution(gdk_screen_get_default());
  // GDK reports -1 when no resolution is set. At 96 dpi the scale is 96 / 25.4, about 3.78 pixels
  // per millimetre.
  if (!(dpi > 0)) dpi = 96;
  return dpi / 25.4;
}

// Both lengths end up at 1 or more, even from a value that is no number, because the tests are
// written as negations. FittedScale divides by them.
void PageView::PageSizeMM(double& widthMM, double& lengthMM) const {
  document_.PageSize(document_.Self, page_, &widthMM, &lengthMM);
  // A roll still being printed, or paper the layout refused: something to show.
  if (!(widthMM > 1)) widthMM = 1;
  if (!(lengthMM > 1)) lengthMM = 1;
}

double PageView::FittedScale() const {
  double width = gtk_widget_get_allocated_width(scroller_) - 2.0 * kMargin;
  const double height = gtk_widget_get_allocated_height(scroller_) - 2.0 * kMargin;
  // A classic scrollbar takes its width from the view; an overlaid one does not.
  if (!gtk_scrolled_window_get_overlay_scrolling(GTK_SCROLLED_WINDOW(scroller_))) {
    GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(scroller_));
    int natural = 0;
    if (bar) gtk_widget_get_preferred_width(bar, nullptr, &natural);
    width -= natural;
  }
  // A widget not laid out yet is 1 pixel wide, which leaves less than nothing after the margins;
  // the present scale is kept.
  if (width < 1 || height < 1) return scale_;
  double widthMM = 0, lengthMM = 0;
  PageSizeMM(widthMM, lengthMM);
  const double toWidth = width / widthMM;
  // With 800 by 600 pixels free, a page of 210 by 297 mm gets 3.81 for its width and 2.02 for its
  // height; the whole page needs the smaller.
  return fit_ == Fit::Page ? std::min(toWidth, height / lengthMM) : toWidth;
}

void PageView::SetScale(double scale) {
  const double actual = ActualScale();
  // The document's limits are factors of actual size, and MinZoom must not exceed MaxZoom. They
  // bind fitted scales too.
  scale = std::clamp(scale, actual * document_.MinZoom, actual * document_.MaxZoom);
  // Also ends the circle in which a resize causes an allocation that asks for the same scale
  // again.
  if (std::abs(scale - scale_) < 1e-6) return;
  scale_ = scale;
  DropPicture();
  Resize();
  NotifyChanged();
}

void PageView::SetFit(Fit fit) {
  fit_ = fit;
  if (fit_ != Fit::None) SetScale(FittedScale());
}

void PageView::ZoomToWidth() { SetFit(Fit::Width); }
void PageView::ZoomToPage() { SetFit(Fit::Page); }

void PageView::ZoomActual() {
  // Cleared first, or the next allocation would bring the fitted scale back.
  fit_ = Fit::None;
  SetScale(ActualScale());
}

void PageView::ZoomIn() {
  fit_ = Fit::None;
  SetScale(scale_ * document_.ZoomStep);
}

void PageView::ZoomOut() {
  fit_ = Fit::None;
  SetScale(scale_ / document_.ZoomStep);
}

void PageView::SetPageCount(int pages) {
  const bool first = pages_ == 0 && pages > 0;
  pages_ = std::max(pages, 0);
  // Pages count from 0: with page 7 shown and 3 pages left, the page becomes 2.
  if (page_ >= pages_) page_ = std::max(pages_ - 1, 0);
  // Until now there was no real page to take the size from.
  if (first) Repaint();
  NotifyChanged();
}

void PageView::ShowPage(int page) {
  page = std::clamp(page, 0, std::max(pages_ - 1, 0));
  if (page == page_) return;
  page_ = page;
  GtkAdjustment* vertical = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller_));
  gtk_adjustment_set_value(vertical, gtk_adjustment_get_lower(vertical));
  DropPicture();
  Resize();
  NotifyChanged();
}

void PageView::Repaint() {
  DropPicture();
  if (fit_ != Fit::None) SetScale(FittedScale());
  // SetScale does nothing when the scale is unchanged, yet the page may have another size.
  Resize();
}

void PageView::Resize() {
  double widthMM = 0, lengthMM = 0;
  PageSizeMM(widthMM, lengthMM);
  const int width = static_cast<int>(std::ceil(widthMM * scale_));
  const int height = static_cast<int>(std::ceil(lengthMM * scale_));
  gtk_widget_set_size_request(area_, width + 2 * kMargin, height + 2 * kMargin);
  gtk_widget_queue_draw(area_);
}

void PageView::DropPicture() {
  if (picture_) cairo_surface_destroy(picture_);
  picture_ = nullptr;
  picturePage_ = -1;
}

void PageView::NotifyChanged() {
  if (Changed) Changed();
}

void PageView::OnAllocate(GtkWidget*, GdkRectangle*, gpointer self) {
  auto* view = static_cast<PageView*>(self);
  if (view->fit_ != Fit::None) view->SetScale(view->FittedScale());
}

gboolean PageView::OnDraw(GtkWidget* area, cairo_t* cr, gpointer self) {
  auto* view = static_cast<PageView*>(self);
  cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
  cairo_paint(cr);
  if (view->pages_ == 0) return TRUE;

  double widthMM = 0, lengthMM = 0;
  view->PageSizeMM(widthMM, lengthMM);
  const int width = static_cast<int>(std::ceil(widthMM * view->scale_));
  const int height = static_cast<int>(std::ceil(lengthMM * view->scale_));
  // The picture holds for one page at one scale. After a failed creation none is kept, so the next
  // draw tries again.
  if (!view->picture_ || view->picturePage_ != view->page_ || view->pictureScale_ != view->scale_) {
    view->DropPicture();
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(picture);
      return TRUE;
    }
    cairo_t* painting = cairo_create(picture);
    // The context is unscaled and the surface starts black: the scale is handed to Paint, and
    // nothing here fills the paper first.
    view->document_.Paint(view->document_.Self, view->page_, painting, view->scale_);
    cairo_destroy(painting);
    cairo_surface_flush(picture);
    view->picture_ = picture;
    view->picturePage_ = view->page_;
    view->pictureScale_ = view->scale_;
  }

  const int areaWidth = gtk_widget_get_allocated_width(area);
  const int areaHeight = gtk_widget_get_allocated_height(area);
  // Centres the page, but never closer than the margin: 794 pixels in an area of 1000 start at
  // 103. The integer division keeps to whole pixels, so the picture is not blurred.
  const double x = std::max(kMargin, (areaWidth - width) / 2);
  const double y = std::max(kMargin, (areaHeight - height) / 2);
  cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
  // The shadow is drawn first; the page then covers all but 3 pixels at the right and bottom.
  cairo_rectangle(cr, x + 3, y + 3, width, height);
  cairo_fill(cr);
  cairo_set_source_surface(cr, view->picture_, x, y);
  cairo_paint(cr);
  return TRUE;
}

}  // namespace kolvex::gtk
