/*
 * A single lazily made value tip: a frameless tool-tip window holding one label, with a one-pixel
 * raised border. instance() makes it on first call and registers its deletion before the
 * application ends; existing() only returns it, or null when it was never made. setTipText sizes
 * the label to the text, but the window keeps the size it already has.
 */
#include "controls/frmvaluetip.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPalette>

#include "controls/velslider_paint.h"

namespace varelune::controls {

namespace {

// The only tip; null until instance() first runs and again after destroyTip.
frmValueTip *g_tip = nullptr;

void destroyTip() {
  delete g_tip;
  g_tip = nullptr;
}

}  // namespace

frmValueTip *frmValueTip::instance() {
  if (!g_tip) {
    g_tip = new frmValueTip;
    // A top-level window has no parent to delete it; it must go before the application.
    qAddPostRoutine(destroyTip);
  }
  return g_tip;
}

// Never creates the tip, so callers may use it to skip work when none was shown.
frmValueTip *frmValueTip::existing() {
  return g_tip;
}

frmValueTip::frmValueTip()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      lblTip(new QLabel(this)) {
  setObjectName(QStringLiteral("frmValueTip"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  // Mouse events pass through to whatever lies beneath the tip.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, resolveColor(kInfoBackground));
  palette.setColor(QPalette::WindowText, resolveColor(kWindowText));
  setPalette(palette);
  setAutoFillBackground(true);
  QFont font(QStringLiteral("Verdana"));
  font.setPointSizeF(6.75);
  setFont(font);
  // The designed size in twips divided by 15: 40 by 23 pixels.
  resize(600 / 15, 345 / 15);

  lblTip->setObjectName(QStringLiteral("lblTip"));
  lblTip->setAttribute(Qt::WA_TranslucentBackground);
  lblTip->setText(QStringLiteral("lblTip"));
  lblTip->move(2, 1);
  lblTip->adjustSize();
}

QSize frmValueTip::setTipText(const QString &text) {
  const QFontMetrics metrics(lblTip->font());
  lblTip->setText(text);
  // The label becomes exactly the text's advance width and the font's line height.
  lblTip->resize(metrics.horizontalAdvance(text), metrics.height());
  // Painted at once rather than at the next event pass, so the new text shows immediately.
  lblTip->repaint();
  return lblTip->size();
}

void frmValueTip::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  const int w = width();
  const int h = height();
  const QColor light = resolveColor(kLight3D);
  const QColor dark = resolveColor(kDarkShadow3D);
  // Light on the top and left edges, dark on the right and bottom, each one pixel wide.
  painter.fillRect(QRect(0, 0, w, 1), light);
  painter.fillRect(QRect(0, 0, 1, h), light);
  painter.fillRect(QRect(w - 1, 0, 1, h), dark);
  painter.fillRect(QRect(0, h - 1, w, 1), dark);
}

}  // namespace varelune::controls
