/*
 * Builds the CD window's equaliser panel and passes its controls to an EqualiserAudio. The
 * constructor creates CmdEQ on the page and the hidden PicEQ frame, which holds the power box, the
 * flat button, the preset list, the close button and one velSlider per band, and then connects
 * their signals. Slider values reach the equaliser through sliderValues: SetFX when a stream
 * starts, UpdateFX for one band while it is on, and applyAll when the power is switched. Choosing
 * a preset only sets the sliders, and the per-band handler carries the values on. The shared
 * CdWindowState supplies the current stream.
 */
#include "cdwindow/cdequaliser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "cdwindow/cdeqspectrum_pictures.h"
#include "cdwindow/frmconvert_layout.h"
#include "controls/velslider.h"
#include "controls/velslider_paint.h"

using varelune::controls::velSlider;

namespace varelune::cdwindow {

namespace {

// Divides each field by 15: a rectangle at 1500, 300 with width 3000 becomes 100, 20 with width
// 200.
QRect pixels(const TwipsRect &r) {
  return QRect(r.left / 15, r.top / 15, r.width / 15, r.height / 15);
}

// Inside PicEQ, in pixels: the switch, the flat button, the list and the
// close button in a row, the band sliders under them.
constexpr int kTopRow = 6;
constexpr int kRowHeight = 24;
constexpr int kSliderTop = 34;
constexpr int kSliderLeft = 64;
constexpr int kSliderStep = 34;
constexpr int kRailLength = 90;
const char *const kBandLabels[kEqBandCount] = {"100",  "150", "250", "500", "1K",
                                               "2.5K", "3K",  "5K",  "8K",  "12K"};

}  // namespace

CdEqualiserPart::CdEqualiserPart(QWidget *page, CdWindowState &state, EqualiserAudio *audio)
    : state_(state), equaliser_(audio ? audio : &bassEqualiserAudio()) {
  createControls(page);
  wireHandlers();
}

void CdEqualiserPart::createControls(QWidget *page) {
  CmdEQ = new QPushButton(page);
  CmdEQ->setObjectName(QStringLiteral("CmdEQ"));
  CmdEQ->setGeometry(pixels(kEqButton));
  CmdEQ->setIcon(equaliserButtonIcon());
  CmdEQ->setToolTip(QStringLiteral("等化器"));
  CmdEQ->setAccessibleName(QStringLiteral("等化器"));

  PicEQ = new QFrame(page);
  PicEQ->setObjectName(QStringLiteral("PicEQ"));
  // PicEQ takes the track list's rectangle, so it covers the list while shown.
  PicEQ->setGeometry(pixels(kTrackList));
  PicEQ->setFrameShape(QFrame::Panel);
  PicEQ->setFrameShadow(QFrame::Raised);
  PicEQ->setAutoFillBackground(true);
  PicEQ->hide();

  EQPower = new QCheckBox(PicEQ);
  EQPower->setObjectName(QStringLiteral("EQPower"));
  EQPower->setGeometry(8, kTopRow, 56, kRowHeight);
  EQPower->setIcon(powerIcon());
  EQPower->setToolTip(QStringLiteral("啟動 / 關閉等化器"));
  EQPower->setAccessibleName(QStringLiteral("啟動 / 關閉等化器"));

  CmdDefEQ = new QPushButton(PicEQ);
  CmdDefEQ->setObjectName(QStringLiteral("CmdDefEQ"));
  CmdDefEQ->setGeometry(70, kTopRow, 30, kRowHeight);
  CmdDefEQ->setIcon(flatIcon());
  CmdDefEQ->setToolTip(QStringLiteral("等化器預設值"));
  CmdDefEQ->setAccessibleName(QStringLiteral("等化器預設值"));

  ComEQSet = new QComboBox(PicEQ);
  ComEQSet->setObjectName(QStringLiteral("ComEQSet"));
  ComEQSet->setGeometry(108, kTopRow, 170, kRowHeight);
  for (const EqPreset &preset : eqPresets()) ComEQSet->addItem(QString::fromLatin1(preset.name));

  CmdEQExit = new QPushButton(QStringLiteral("關 閉"), PicEQ);
  CmdEQExit->setObjectName(QStringLiteral("CmdEQExit"));
  // Placed from PicEQ's width, which must already be set by the geometry call above.
  CmdEQExit->setGeometry(PicEQ->width() - 86, kTopRow, 76, kRowHeight);

  createSliders();
}

void CdEqualiserPart::createSliders() {
  using controls::StoredProperties;
  const QImage thumb = controls::sliderThumbPicture(controls::kVertical);
  const QImage rail = controls::sliderRailPicture(controls::kVertical, kRailLength);
  // The slider is the rail plus 4 pixels, which is 94 pixels here.
  const int sliderHeight = kRailLength + 4;
  const char *const scale[] = {"+10 dB", "0 dB", "-10 dB"};
  for (int i = 0; i < 3; ++i) {
    auto *label = new QLabel(QString::fromLatin1(scale[i]), PicEQ);
    label->setObjectName(QStringLiteral("LabEQScale%1").arg(i));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The labels sit at the slider's top, middle and bottom: (94 - 14) / 2 = 40 per step, giving
    // tops at 34, 74 and 114.
    label->setGeometry(4, kSliderTop + i * (sliderHeight - 14) / 2, kSliderLeft - 12, 14);
  }
  for (int b = 0; b < kEqBandCount; ++b) {
    velSlider *slider = new velSlider(PicEQ);
    slider->setObjectName(QStringLiteral("Eq(%1)").arg(b));
    // Bands are 34 pixels apart from x 64, so the tenth sits at 64 + 9 * 34 = 370.
    slider->move(kSliderLeft + b * kSliderStep, kSliderTop);
    StoredProperties bag;
    bag.write(QStringLiteral("SliderIcon"), thumb);
    bag.write(QStringLiteral("RailPicture"), rail);
    bag.write(QStringLiteral("RailStyle"), controls::kRailPictureStyle);
    bag.write(QStringLiteral("ShowValueTip"), false);
    bag.write(QStringLiteral("Max"), 20);
    bag.write(QStringLiteral("Value"), kEqFlatValue);
    // The pictures, Max 20 and the starting value all reach the slider together through
    // ReadProperties.
    slider->ReadProperties(bag);
    slider->setAccessibleName(QString::fromLatin1(kBandLabels[b]) + QStringLiteral(" Hz"));
    Eq[b] = slider;

    auto *label = new QLabel(QString::fromLatin1(kBandLabels[b]), PicEQ);
    label->setObjectName(QStringLiteral("LabEQBand%1").arg(b));
    label->setAlignment(Qt::AlignCenter);
    // The band label is centred under its slider and reaches 8 pixels past it on each side.
    label->setGeometry(slider->x() - 8, kSliderTop + sliderHeight + 1, slider->width() + 16, 14);
  }
}

void CdEqualiserPart::wireHandlers() {
  for (int b = 0; b < kEqBandCount; ++b)
    connect(Eq[b], &velSlider::ValueChanged, this, [this, b] { Eq_ValueChanged(b); });
  // Any toggle switches it: a click, Space, or a screen reader's toggle action
  // (which toggles the box without clicking it).
  connect(EQPower, &QCheckBox::toggled, this, &CdEqualiserPart::EQPower_Click);
  connect(CmdDefEQ, &QPushButton::clicked, this, &CdEqualiserPart::CmdDefEQ_Click);
  // activated fires only when the user picks an entry, not when setCurrentIndex is called, so
  // formLoad and CmdDefEQ_Click call the handler themselves.
  connect(ComEQSet, &QComboBox::activated, this, &CdEqualiserPart::ComEQSet_Click);
  connect(CmdEQ, &QPushButton::clicked, this, &CdEqualiserPart::CmdEQ_Click);
  connect(CmdEQExit, &QPushButton::clicked, this, &CdEqualiserPart::CmdEQExit_Click);
}

EqSliderValues CdEqualiserPart::sliderValues() const {
  EqSliderValues values{};
  // The values are ordered by band, matching the index used by UpdateFX.
  for (int b = 0; b < kEqBandCount; ++b) values[b] = Eq[b]->value();
  return values;
}

void CdEqualiserPart::SetFX() {
  equaliser_.SetFX(state_.currentStream(), sliderValues());
}

void CdEqualiserPart::UpdateFX(int B, int EqVal) {
  equaliser_.UpdateFX(B, EqVal);
}

void CdEqualiserPart::Eq_ValueChanged(int Index) {
  if (Index < 0 || Index >= kEqBandCount) return;
  // While the equaliser is off, moving a slider changes only the slider.
  if (equaliser_.isOn()) UpdateFX(Index, Eq[Index]->value());
}

void CdEqualiserPart::EQPower_Click() {
  equaliser_.setOn(EQPower->isChecked());
  // The new on/off state is set first, and then the current value of every slider is passed,
  // including any moved while it was off.
  equaliser_.applyAll(sliderValues());
}

void CdEqualiserPart::ComEQSet_Click() {
  const int entry = ComEQSet->currentIndex();
  const auto &presets = eqPresets();
  // Returns on -1, which an empty list gives, and on any index past the presets.
  if (entry < 0 || entry >= static_cast<int>(presets.size())) return;
  // Each set raises the band's ValueChanged, so the sound follows at once.
  for (int b = 0; b < kEqBandCount; ++b) Eq[b]->setValue(presets[entry].values[b]);
}

void CdEqualiserPart::CmdDefEQ_Click() {
  // Resets to the first preset entry.
  ComEQSet->setCurrentIndex(0);
  ComEQSet_Click();
}

void CdEqualiserPart::CmdEQ_Click() {
  // CmdEQ stays disabled while the panel is open, and CmdEQExit_Click enables it again.
  CmdEQ->setEnabled(false);
  PicEQ->show();
  PicEQ->raise();
}

void CdEqualiserPart::CmdEQExit_Click() {
  CmdEQ->setEnabled(true);
  PicEQ->hide();
}

void CdEqualiserPart::formLoad() {
  ComEQSet->setCurrentIndex(0);
  ComEQSet_Click();
}

void CdEqualiserPart::streamStarted(DWORD, int) {
  // SetFX reads the stream from the shared state and the values from the sliders.
  SetFX();
}

void CdEqualiserPart::inputsLocked(bool locked) {
  // A locked window disables the whole panel, along with the close button and the preset list.
  PicEQ->setEnabled(!locked);
  CmdEQExit->setEnabled(!locked);
  ComEQSet->setEnabled(!locked);
}

}  // namespace varelune::cdwindow
