#pragma once

#include <QObject>

#include <array>

#include "cdwindow/cdequaliser_logic.h"
#include "cdwindow/cdwindowparts.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace varelune::controls {
class velSlider;
}

namespace varelune::cdwindow {

// The equaliser of the CD window: the button CmdEQ on the track page and the
// panel PicEQ over the track list, with ten band sliders, the on/off switch,
// the flat button and the preset list. Its effects go on every new stream.
class CdEqualiserPart : public QObject, public CdWindowPart {
  Q_OBJECT

 public:
  // audio: the library's effect calls (null: the loaded audio library).
  CdEqualiserPart(QWidget *page, CdWindowState &state, EqualiserAudio *audio = nullptr);

  void SetFX();
  void UpdateFX(int B, int EqVal);
  void Eq_ValueChanged(int Index);
  void EQPower_Click();
  void CmdDefEQ_Click();
  void ComEQSet_Click();
  void CmdEQ_Click();
  void CmdEQExit_Click();

  bool EQOn() const { return equaliser_.isOn(); }
  const Equaliser &equaliser() const { return equaliser_; }

  // CdWindowPart
  void formLoad() override;
  void streamStarted(DWORD stream, int track) override;
  void inputsLocked(bool locked) override;

  QPushButton *CmdEQ = nullptr;
  QFrame *PicEQ = nullptr;
  QCheckBox *EQPower = nullptr;
  QPushButton *CmdDefEQ = nullptr;
  std::array<controls::velSlider *, kEqBandCount> Eq{};
  QComboBox *ComEQSet = nullptr;
  QPushButton *CmdEQExit = nullptr;

 private:
  void createControls(QWidget *page);
  void createSliders();
  void wireHandlers();
  EqSliderValues sliderValues() const;

  CdWindowState &state_;
  Equaliser equaliser_;
};

}  // namespace varelune::cdwindow
