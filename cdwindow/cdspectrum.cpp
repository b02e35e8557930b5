#include "cdwindow/cdspectrum.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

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

void SpectrumBox::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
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
  if (Visbox->window()->isMinimized() || state_.currentStream() == 0) return;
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
  // no repaint (a quiet or steady sound gives the same bars tick after tick).
  if (shownAfterClearing_ == Visbox->clearings() && copies == shownCopies_ &&
      points == shownPoints_)
    return;
  // Style 4 starts its line from the box's own left position, below the box.
  drawSpectrum(Visbox->image(), barPicture_, copies, points, Visbox->x(), Visbox->backColor(),
               Visbox->foreColor());
  shownCopies_ = std::move(copies);
  shownPoints_ = std::move(points);
  shownAfterClearing_ = Visbox->clearings();
  Visbox->update();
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
