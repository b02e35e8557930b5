#include "cdwindow/cdspectrum.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <cstring>

#include "cdwindow/cdeqspectrum_pictures.h"
#include "cdwindow/frmconvert_layout.h"
#include "controls/bgrcolor.h"

namespace varelune::cdwindow {

namespace {

constexpr std::uint32_t kVisboxBack = 0xFAFAFE;
constexpr std::uint32_t kVisboxFore = 0x0000FF;

}  // namespace

SpectrumBox::SpectrumBox(QWidget *parent, std::uint32_t backColor, std::uint32_t foreColor)
    : QWidget(parent),
      back_(controls::colorFromBgr(backColor)),
      fore_(controls::colorFromBgr(foreColor)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  DirectScreen::prepare(this);
}

void SpectrumBox::showChanged(const QRect &changed) {
  if (!screen_.write(this, image_, changed)) update(changed);
}

void SpectrumBox::Cls() {
  image_.fill(back_);
  ++clearings_;
  update();
}

void SpectrumBox::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  QImage grown(size(), QImage::Format_RGB32);
  grown.fill(back_);
  if (!image_.isNull()) QPainter(&grown).drawImage(0, 0, image_);
  image_ = grown;
  ++clearings_;
}

void SpectrumBox::paintEvent(QPaintEvent *event) {
  QPainter painter(this);
  const QRect asked = event->rect();
  painter.drawImage(asked.topLeft(), image_, asked);
}

void SpectrumBox::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    emit clicked();
}

void drawSpectrum(QImage &box, const QImage &barPicture, const SpectrumState &state, int penStartY,
                  const QColor &back, const QColor &line) {
  drawSpectrum(box, barPicture, spectrumBarCopies(state), spectrumLinePoints(state), penStartY,
               back, line);
}

void drawSpectrum(QImage &box, const QImage &barPicture, const std::vector<BarCopy> &copies,
                  const std::vector<LinePoint> &points, int penStartY, const QColor &back,
                  const QColor &line) {
  box.fill(back);
  QPainter painter(&box);
  for (const BarCopy &copy : copies) {
    if (copy.height <= 0) continue;
    // Only pixels of the picture are copied; columns past its right edge are not there.
    const QRect source =
        QRect(copy.sourceX, copy.sourceY, copy.width, copy.height).intersected(barPicture.rect());
    painter.drawImage(QPoint(copy.x, copy.y), barPicture, source);
  }
  if (points.empty()) return;
  painter.setPen(line);
  QPoint pen(0, penStartY);
  for (const LinePoint &point : points) {
    const QPoint to(point.x, point.y);
    painter.drawLine(pen, to);
    pen = to;
  }
}

namespace {

// The pixels of one bar copy, as QPainter::drawImage copies them (the same
// 32-bit format on both sides, so a plain copy), clipped to both images.
void copyBar(QImage &box, const QImage &barPicture, const BarCopy &copy) {
  if (copy.height <= 0) return;
  const QRect source =
      QRect(copy.sourceX, copy.sourceY, copy.width, copy.height).intersected(barPicture.rect());
  const QRect target = QRect(QPoint(copy.x, copy.y), source.size()).intersected(box.rect());
  if (target.isEmpty()) return;
  const QPoint from = source.topLeft() + (target.topLeft() - QPoint(copy.x, copy.y));
  const auto bytes = static_cast<std::size_t>(target.width()) * 4;
  for (int row = 0; row < target.height(); ++row)
    std::memcpy(box.scanLine(target.y() + row) + target.x() * 4,
                barPicture.constScanLine(from.y() + row) + from.x() * 4, bytes);
}

// The columns a copy can draw in: as wide as the picture has pixels there.
int drawnWidth(const QImage &barPicture, const BarCopy &copy) {
  return QRect(copy.sourceX, 0, copy.width, 1).intersected(barPicture.rect()).width();
}

bool sameLayout(const std::vector<BarCopy> &a, const std::vector<BarCopy> &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].sourceX != b[i].sourceX || a[i].width != b[i].width) return false;
  return true;
}

}  // namespace

QRect redrawChangedBars(QImage &box, const QImage &barPicture, const std::vector<BarCopy> &shown,
                        const std::vector<BarCopy> &copies, const QColor &back) {
  QRect changed;
  const std::size_t n = std::min(shown.size(), copies.size());
  const QRgb backPixel = back.rgb();
  for (std::size_t i = 0; i < n; ++i) {
    const BarCopy &was = shown[i], &now = copies[i];
    if (was == now) continue;
    // The bars of a style never share a column: the column from the higher
    // top of the two down to the base line is the old bar's and the new one's.
    const int top = std::min(was.height > 0 ? was.y : kSpectrumBaseLine,
                             now.height > 0 ? now.y : kSpectrumBaseLine);
    const int bottom = std::max(was.y + std::max(was.height, 0), now.y + std::max(now.height, 0));
    const QRect column =
        QRect(now.x, top, drawnWidth(barPicture, now), bottom - top).intersected(box.rect());
    if (column.isEmpty()) continue;
    for (int y = column.top(); y <= column.bottom(); ++y) {
      auto *line = reinterpret_cast<QRgb *>(box.scanLine(y));
      std::fill(line + column.left(), line + column.right() + 1, backPixel);
    }
    copyBar(box, barPicture, now);
    changed |= column;
  }
  return changed;
}

CdSpectrumPart::CdSpectrumPart(QWidget *page, CdWindowState &state, SpectrumSource *source)
    : state_(state),
      source_(source ? source : &bassSpectrumSource()),
      barPicture_(spectrumBarPicture()) {
  const TwipsRect r = kVisbox;
  Visbox = new SpectrumBox(page, kVisboxBack, kVisboxFore);
  Visbox->setObjectName(QStringLiteral("Visbox"));
  Visbox->setGeometry(r.left / 15, r.top / 15, r.width / 15, r.height / 15);
  Visbox->setToolTip(QString());
  Visbox->setAccessibleName(QStringLiteral("Visbox"));

  VisBar = new QLabel(page);
  VisBar->setObjectName(QStringLiteral("VisBar"));
  VisBar->setPixmap(QPixmap::fromImage(barPicture_));
  VisBar->resize(barPicture_.size());
  VisBar->hide();

  // Found by name on the page, like the window's other timers.
  TmeVisCode = new QTimer(page);
  TmeVisCode->setObjectName(QStringLiteral("TmeVisCode"));
  TmeVisCode->setInterval(kSpectrumIntervalMs);

  connect(TmeVisCode, &QTimer::timeout, this, &CdSpectrumPart::TmeVisCode_Timer);
  connect(Visbox, &SpectrumBox::clicked, this, &CdSpectrumPart::Visbox_Click);
}

void CdSpectrumPart::TmeVisCode_Timer() {
  // Nothing to show on a minimised window or another page: nothing is read or drawn.
  if (Visbox->window()->isMinimized() || !Visbox->isVisible() || state_.currentStream() == 0)
    return;
  float buffer[kSpectrumBufferFloats] = {};
  const std::uint32_t result = source_->readSpectrum(state_.currentStream(), buffer);
  if (static_cast<std::int32_t>(result) <= 0) return;
  updateBars(spectrum_, buffer);
  DrawSpectrum();
}

void CdSpectrumPart::DrawSpectrum() {
  ++drawCount_;
  std::vector<BarCopy> copies = spectrumBarCopies(spectrum_);
  std::vector<LinePoint> points = spectrumLinePoints(spectrum_);
  // The box keeps its drawing: the same picture again needs no drawing and
  // no repaint (a quiet or steady sound gives the same bars tick after tick),
  // and the bars of the style it shows need only those that moved.
  const bool kept = shownAfterClearing_ == Visbox->clearings() && shownStyle_ == spectrum_.style;
  if (kept && copies == shownCopies_ && points == shownPoints_) return;
  QRect changed;
  if (kept && points.empty() && shownPoints_.empty() && sameLayout(copies, shownCopies_)) {
    changed =
        redrawChangedBars(Visbox->image(), barPicture_, shownCopies_, copies, Visbox->backColor());
  } else {
    // Style 4 starts its line from the box's own left position, below the box.
    drawSpectrum(Visbox->image(), barPicture_, copies, points, Visbox->x(), Visbox->backColor(),
                 Visbox->foreColor());
    changed = Visbox->image().rect();
  }
  shownCopies_ = std::move(copies);
  shownPoints_ = std::move(points);
  shownStyle_ = spectrum_.style;
  shownAfterClearing_ = Visbox->clearings();
  if (!changed.isEmpty()) Visbox->showChanged(changed);
}

void CdSpectrumPart::Visbox_Click() {
  spectrum_.style = nextSpectrumStyle(spectrum_.style);
}

void CdSpectrumPart::formLoad() {
  spectrum_.style = 1;
}

void CdSpectrumPart::streamStarted(DWORD, int) {
  TmeVisCode->start();
}

void CdSpectrumPart::playbackStopped() {
  TmeVisCode->stop();
  Visbox->Cls();
}

void CdSpectrumPart::displayCleared() {
  Visbox->Cls();
}

void CdSpectrumPart::inputsLocked(bool locked) {
  if (locked) playbackStopped();
}

void CdSpectrumPart::formUnload() {
  TmeVisCode->stop();
}

}  // namespace varelune::cdwindow
