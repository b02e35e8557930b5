/*
 * Writes a box's image straight to its X window with xcb_put_image, so Qt's paint path is not
 * used. prepare makes the widget native when an X connection exists. write checks on each call
 * that the widget, image and connection still fit, and calls fits only when the native window
 * changes. connection_, window_, gc_, depth_ and usable_ carry that outcome between calls. Any
 * false return leaves the painting to Qt.
 */
#include "cdwindow/cdspectrum_screen.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace varelune::cdwindow {

namespace {

xcb_connection_t *xConnection() {
  // qGuiApp is null before the application exists; the interface is null on a non-X11 platform.
  auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

}  // namespace

DirectScreen::~DirectScreen() {
  // The graphics context is freed only on the connection it was made on.
  if (gc_ && connection_) {
    auto *connection = static_cast<xcb_connection_t *>(connection_);
    xcb_free_gc(connection, gc_);
    xcb_flush(connection);
  }
}

bool DirectScreen::prepare(QWidget *box) {
  if (!xConnection()) return false;
  // Keeps the parents non-native; only the box gets its own window.
  box->setAttribute(Qt::WA_DontCreateNativeAncestors);
  box->setAttribute(Qt::WA_NativeWindow);
  return true;
}

// A window of 32-bit pixels in the image's byte order: depth 24 or 32 with
// a 32-bit pixmap format on a server that takes images least byte first.
bool DirectScreen::fits(QWidget *box, std::uintptr_t window) {
  auto *connection = static_cast<xcb_connection_t *>(connection_);
  // Resets first, so a failed check leaves no context and usable_ false. window_ is still
  // recorded, so the same window is not rechecked on every tick.
  if (gc_) xcb_free_gc(connection, gc_);
  gc_ = 0;
  window_ = window;
  usable_ = false;
  // At another scale, image pixels would not match window pixels.
  if (box->devicePixelRatioF() != 1.0) return false;
  const xcb_setup_t *setup = xcb_get_setup(connection);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(
      connection, xcb_get_geometry(connection, xcb_window_t(window)), nullptr);
  if (!geometry) return false;
  depth_ = geometry->depth;
  std::free(geometry);
  if (depth_ != 24 && depth_ != 32) return false;
  bool thirtyTwoBits = false;
  // The last format entry with this depth decides.
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
    if (it.data->depth == depth_) thirtyTwoBits = it.data->bits_per_pixel == 32;
  if (!thirtyTwoBits) return false;
  gc_ = xcb_generate_id(connection);
  const std::uint32_t noExposures = 0;
  // Exposure events are turned off for this context.
  xcb_create_gc(connection, gc_, xcb_window_t(window), XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  usable_ = true;
  return true;
}

bool DirectScreen::write(QWidget *box, const QImage &image, const QRect &changed) {
  if (!box->testAttribute(Qt::WA_NativeWindow) || !box->isVisible()) return false;
  if (image.format() != QImage::Format_RGB32 || image.size() != box->size()) return false;
  xcb_connection_t *connection = xConnection();
  const WId window = box->internalWinId();
  if (!connection || !window) return false;
  // The old context and window belong to the old connection, so they are forgotten.
  if (connection != connection_) {
    connection_ = connection;
    gc_ = 0;
    window_ = 0;
  }
  // fits runs only for a new window; otherwise usable_ keeps the earlier answer.
  if (window != window_ && !fits(box, window)) return false;
  if (!usable_) return false;
  // Whole rows are one piece of the image's memory.
  const QRect rows =
      QRect(0, changed.top(), image.width(), changed.height()).intersected(image.rect());
  if (rows.isEmpty()) return true;
  // For example, 3 rows of a 128-pixel-wide image are 3 × 512 = 1536 bytes.
  const auto bytes = std::uint32_t(rows.height()) * std::uint32_t(image.bytesPerLine());
  // The maximum is counted in 4-byte units; 64 bytes are left for the request's own header.
  if (bytes + 64 > xcb_get_maximum_request_length(connection) * 4u) return false;
  xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(window), gc_,
                std::uint16_t(rows.width()), std::uint16_t(rows.height()), 0,
                std::int16_t(rows.top()), 0, depth_, bytes, image.constScanLine(rows.top()));
  // Sent now, not at the next pass of the event loop.
  xcb_flush(connection);
  return true;
}

}  // namespace varelune::cdwindow
