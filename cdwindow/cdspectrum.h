#pragma once

#include <QImage>
#include <QObject>
#include <QWidget>

#include "cdwindow/cdspectrum_logic.h"
#include "cdwindow/cdspectrum_screen.h"
#include "cdwindow/cdwindowparts.h"

class QLabel;
class QTimer;

namespace varelune::cdwindow {

// A picture box that keeps its drawing (automatic redraw): what is drawn
// into its image stays until it is cleared.
class SpectrumBox : public QWidget {
  Q_OBJECT

 public:
  SpectrumBox(QWidget *parent, std::uint32_t backColor, std::uint32_t foreColor);
  QImage &image() { return image_; }
  const QImage &image() const { return image_; }
  QColor backColor() const { return back_; }
  QColor foreColor() const { return fore_; }
  void Cls();
  // Counts the clearings (Cls, a new size): a drawing made since the last one is still shown.
  int clearings() const { return clearings_; }
  // The part of the image that changed goes to the screen (nothing else is
  // painted): straight to the box's window on an X server, else by Qt.
  void showChanged(const QRect &changed);

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  QImage image_;
  QColor back_;
  QColor fore_;
  int clearings_ = 0;
  DirectScreen screen_;
};

// Draws the bars of the state's style from the bar picture into box (after
// clearing it); style 4's line starts from (0, penStartY).
void drawSpectrum(QImage &box, const QImage &barPicture, const SpectrumState &state, int penStartY,
                  const QColor &back, const QColor &line);
// The same from the copies and points already worked out.
void drawSpectrum(QImage &box, const QImage &barPicture, const std::vector<BarCopy> &copies,
                  const std::vector<LinePoint> &points, int penStartY, const QColor &back,
                  const QColor &line);
// Box shows the bars `shown` (drawn as above, of the same style as `copies`):
// redraws only the bars that differ, so that it shows what drawing `copies`
// whole would. Returns the rectangle that changed (empty: none).
QRect redrawChangedBars(QImage &box, const QImage &barPicture, const std::vector<BarCopy> &shown,
                        const std::vector<BarCopy> &copies, const QColor &back);

// The spectrum display of the CD window's track page.
class CdSpectrumPart : public QObject, public CdWindowPart {
  Q_OBJECT

 public:
  // source: where the magnitudes come from (null: the loaded audio library).
  CdSpectrumPart(QWidget *page, CdWindowState &state, SpectrumSource *source = nullptr);

  void TmeVisCode_Timer();
  void DrawSpectrum();
  void Visbox_Click();

  int vistype() const { return spectrum_.style; }
  const SpectrumState &spectrum() const { return spectrum_; }
  int drawCount() const { return drawCount_; }

  // CdWindowPart
  void formLoad() override;
  void streamStarted(DWORD stream, int track) override;
  void playbackStopped() override;
  void displayCleared() override;
  void inputsLocked(bool locked) override;
  void formUnload() override;

  SpectrumBox *Visbox = nullptr;
  QLabel *VisBar = nullptr;
  QTimer *TmeVisCode = nullptr;

 private:
  CdWindowState &state_;
  SpectrumSource *source_;
  SpectrumState spectrum_;
  QImage barPicture_;
  int drawCount_ = 0;
  // What the box shows now, of which style, and the box's clearing count
  // when it was drawn.
  std::vector<BarCopy> shownCopies_;
  std::vector<LinePoint> shownPoints_;
  int shownStyle_ = 0;
  int shownAfterClearing_ = -1;
};

}  // namespace varelune::cdwindow
