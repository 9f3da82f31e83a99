#pragma once
#include <gtk/gtk.h>

#include <functional>

#include "WindowingApi.h"

namespace kolvex::gtk {

// One page of the document at a time, on grey, in a scrolled window, at a
// zoom that either follows the window (page width, whole page) or is fixed.
// The page is painted once per page and zoom into a picture of its own, so
// scrolling costs no painting.
class PageView {
 public:
  PageView(const KolvexPreviewDocument& document, int initialZoom);
  ~PageView();
  PageView(const PageView&) = delete;
  PageView& operator=(const PageView&) = delete;

  GtkWidget* Widget() const { return scroller_; }
  // Keys go to the page, not to a button or the page number.
  void Focus() { gtk_widget_grab_focus(area_); }

  // Pages the document has now; the page shown stays where it is.
  void SetPageCount(int pages);
  int PageCount() const { return pages_; }
  int Page() const { return page_; }
  // Clamped to the pages there are.
  void ShowPage(int page);

  void ZoomToWidth();
  void ZoomToPage();
  void ZoomActual();
  void ZoomIn();
  void ZoomOut();
  // Device pixels per millimetre now.
  double Scale() const { return scale_; }

  // The document's pages changed (totals known, another document opened).
  void Repaint();

  // Called after the page or the zoom changed.
  std::function<void()> Changed;

 private:
  enum class Fit { Width, Page, None };

  static gboolean OnDraw(GtkWidget* area, cairo_t* cr, gpointer self);
  static void OnAllocate(GtkWidget* scroller, GdkRectangle* allocation, gpointer self);

  void SetFit(Fit fit);
  void SetScale(double scale);
  // Scale that makes the page fill the view the fit's way.
  double FittedScale() const;
  double ActualScale() const;
  void PageSizeMM(double& widthMM, double& lengthMM) const;
  void Resize();
  void DropPicture();
  void NotifyChanged();

  const KolvexPreviewDocument& document_;
  GtkWidget* scroller_;
  GtkWidget* area_;
  int pages_ = 0;
  int page_ = 0;
  Fit fit_;
  double scale_;
  cairo_surface_t* picture_ = nullptr;  // the page as painted last
  int picturePage_ = -1;
  double pictureScale_ = 0;
};

}  // namespace kolvex::gtk
