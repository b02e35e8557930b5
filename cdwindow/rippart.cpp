// The rip part's construction: the options page's controls at their
// places, and every handler connected here.
#include "cdwindow/rippart.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "cdwindow/frmconvert_layout.h"
#include "cdwindow/ripaudio.h"
#include "common/cmacaudiosimple.h"
#include "common/genres.h"
#include "common/tray.h"
#include "encoding/failurenotice.h"

namespace varelune::cdwindow {

namespace {

// Inside the options page Frm2, in twips.
constexpr int kLabelLeft = 120;
constexpr int kLabelWidth = 900;
constexpr int kBoxLeft = 1080;
constexpr int kBoxHeight = 315;
constexpr int kRight = 6510;

void place(QWidget *widget, int left, int top, int width, int height = kBoxHeight) {
  widget->setGeometry(left / 15, top / 15, width / 15, height / 15);
}

template <class T>
T *make(QWidget *parent, const char *name) {
  T *widget = new T(parent);
  widget->setObjectName(QLatin1String(name));
  return widget;
}

QComboBox *dropDown(QWidget *parent, const char *name, int left, int top, int width) {
  QComboBox *box = make<QComboBox>(parent, name);
  place(box, left, top, width);
  return box;
}

QLineEdit *textBox(QWidget *parent, const char *name, int left, int top, int width, int maxLength) {
  QLineEdit *box = make<QLineEdit>(parent, name);
  place(box, left, top, width);
  if (maxLength > 0) box->setMaxLength(maxLength);
  return box;
}

struct LabelPlace {
  int index;
  const char *caption;
  int left;
  int top;
  int width;
};

// LabCD(1) to LabCD(13), each beside its box.
constexpr LabelPlace kLabels[] = {
    {1, "輸出格式", kLabelLeft, 150, kLabelWidth},
    {2, "壓縮比例", kLabelLeft, 1020, kLabelWidth},
    {3, "串流等級", 4200, 1020, 900},
    {4, "聲音品質", kLabelLeft, 1440, kLabelWidth},
    {5, "音質", 4200, 1440, 900},
    {6, "其他選項", kLabelLeft, 1860, kLabelWidth},
    {7, "存檔路徑", kLabelLeft, 2340, kLabelWidth},
    {8, "歌曲名稱", kLabelLeft, 3120, kLabelWidth},
    {9, "年度", 3300, 3495, 900},
    {10, "專輯歌手", 3300, 3120, 900},
    {11, "曲風", 4980, 3495, 480},
    {12, "專輯名稱", kLabelLeft, 3495, kLabelWidth},
    {13, "備註", kLabelLeft, 3870, kLabelWidth},
};

}  // namespace

// A child of its page, so that the window's tests find it; the window's
// part list owns it and deletes it before the page.
CdRipPart::CdRipPart(QFrame *page, CdWindowState &state, const RipSite &site)
    : QObject(page),
      m_cMACAudio(std::make_unique<cMACAudioSimple>()),
      page_(page),
      state_(state),
      site_(site) {
  audio_ = std::make_unique<BassRipAudio>(*m_cMACAudio);
  createLabels();
  createControls();
  wireHandlers();
  // A control that is not there is told when a lookup button is used.
  FREEDB = LookupControl::create();
  createLookupSite();
}

void CdRipPart::createLookupSite() {
  // The control on the window, with the lookup settings below the visible
  // area, as large as it makes itself and showing its own picture.
  auto *site = new QLabel(site_.window);
  site->setObjectName(QStringLiteral("FREEDB"));
  site->move(90 / 15, (kHiddenTop + 420) / 15);
  const ControlPicture picture = FREEDB.picture();
  if (picture.pixels.empty()) {
    site->resize(0, 0);
    return;
  }
  const QImage image(reinterpret_cast<const uchar *>(picture.pixels.data()), picture.width,
                     picture.height, picture.width * 4, QImage::Format_ARGB32);
  site->setPixmap(QPixmap::fromImage(image.copy()));
  site->setFixedSize(picture.width, picture.height);
}

CdRipPart::~CdRipPart() = default;

void CdRipPart::createLabels() {
  for (const LabelPlace &p : kLabels) {
    QLabel *label = new QLabel(QString::fromUtf8(p.caption), page_);
    label->setObjectName(QStringLiteral("LabCD(%1)").arg(p.index));
    place(label, p.left, p.top + 45, p.width, 240);
    site_.LabCD[static_cast<size_t>(p.index)] = label;
  }
  // The tag labels are disabled in the form.
  for (int n = 8; n <= 13; ++n) site_.LabCD[static_cast<size_t>(n)]->setEnabled(false);
}

void CdRipPart::createControls() {
  ComCodeSet = dropDown(page_, "ComCodeSet", kBoxLeft, 150, kRight - kBoxLeft);
  for (const RipTarget &target : ripTargets()) ComCodeSet->addItem(utf8(target.entry));

  MP3Mode1 = make<QRadioButton>(page_, "MP3Mode1");
  MP3Mode1->setText(QString::fromUtf8("使用 CBR 編碼"));
  place(MP3Mode1, kLabelLeft, 600, 1800);
  MP3Mode1->setChecked(true);
  MP3Mode2 = make<QRadioButton>(page_, "MP3Mode2");
  MP3Mode2->setText(QString::fromUtf8("使用 VBR 編碼"));
  place(MP3Mode2, 2000, 600, 1800);
  ComWav = dropDown(page_, "ComWav", 4200, 600, kRight - 4200);
  for (const RipOptionEntry &entry : ripSpeeds()) ComWav->addItem(utf8(entry.label));

  ComWav0 = dropDown(page_, "ComWav0", kBoxLeft, 1020, 1500);
  ComWav4 = dropDown(page_, "ComWav4", 2640, 1020, 1440);
  fillList(ComWav0, ripBitRates());
  fillList(ComWav4, ripMaximumBitRates());
  ComWav4->setEnabled(false);
  ComWav3 = dropDown(page_, "ComWav3", 5160, 1020, kRight - 5160);
  fillList(ComWav3, ripQualities());

  ComWav1 = dropDown(page_, "ComWav1", kBoxLeft, 1440, 3000);
  fillList(ComWav1, ripMp3ChannelModes());  // the form's list
  ComWav2 = dropDown(page_, "ComWav2", 5160, 1440, kRight - 5160);
  for (const encoding::ResampleEntry &entry : ripSampleRates()) ComWav2->addItem(utf8(entry.label));

  ChkCopyright = make<QCheckBox>(page_, "ChkCopyright");
  ChkCopyright->setText(QString::fromUtf8("版權宣告"));
  place(ChkCopyright, kBoxLeft, 1860, 1300);
  ChkOriginal = make<QCheckBox>(page_, "ChkOriginal");
  ChkOriginal->setText(QString::fromUtf8("原始"));
  place(ChkOriginal, 2460, 1860, 1000);
  ChkCRC = make<QCheckBox>(page_, "ChkCRC");
  ChkCRC->setText(QString::fromUtf8("錯誤保護 (CRC)"));
  place(ChkCRC, 3540, 1860, kRight - 3540);

  FilePath = textBox(page_, "FilePath", kBoxLeft, 2340, 4920, 0);
  // "C:\" on this system: the user's home folder.
  FilePath->setText(QDir::homePath() + QLatin1Char('/'));
  CmdFile = make<QPushButton>(page_, "CmdFile");
  CmdFile->setText(QStringLiteral("..."));
  place(CmdFile, 6060, 2340, kRight - 6060);

  ChkID3 = make<QCheckBox>(page_, "ChkID3");
  ChkID3->setText(QString::fromUtf8("使用 ID3 標籤 (僅限定 MP3 )"));
  place(ChkID3, kLabelLeft, 2760, 4000);

  txtTitre = textBox(page_, "txtTitre", kBoxLeft, 3120, 2100, 30);
  txtArtiste = textBox(page_, "txtArtiste", 4260, 3120, kRight - 4260, 30);
  txtAlbum = textBox(page_, "txtAlbum", kBoxLeft, 3495, 2100, 30);
  txtAnnee = textBox(page_, "txtAnnee", 4260, 3495, 660, 4);
  cmbGenra = dropDown(page_, "cmbGenra", 5460, 3495, kRight - 5460);
  cmbGenra->view()->setMinimumWidth(240);
  txtCommentaire = textBox(page_, "txtCommentaire", kBoxLeft, 3870, kRight - kBoxLeft, 30);
  setTagFieldsEnabled(false);
}

void CdRipPart::fillList(QComboBox *box, RipOptionList list) {
  box->clear();
  for (const RipOptionEntry &entry : list) box->addItem(utf8(entry.label));
}

void CdRipPart::wireHandlers() {
  // A user's pick comes through activated; a pick from code through selectEntry.
  connect(ComCodeSet, &QComboBox::activated, this, [this] { ComCodeSet_Click(); });
  connect(MP3Mode1, &QRadioButton::clicked, this, [this] { MP3Mode1_Click(); });
  connect(MP3Mode2, &QRadioButton::clicked, this, [this] { MP3Mode2_Click(); });
  // Runs on a click and whenever code changes the box.
  connect(ChkID3, &QCheckBox::stateChanged, this, [this] { ChkID3_Click(); });
  connect(CmdFile, &QPushButton::clicked, this, [this] {
    if (!lookupRunning_) CmdFile_Click();
  });
  connect(site_.lstInterfaces, &QComboBox::activated, this, [this] { lstInterfaces_Click(); });
  connect(site_.CmdLoadServers, &QPushButton::clicked, this, [this] { CmdLoadServers_Click(); });
  connect(site_.CmdFreeDB, &QPushButton::clicked, this, [this] { CmdFreeDB_Click(); });
  for (QLineEdit *box : lookedUpTagBoxes())
    connect(box, &QLineEdit::textChanged, this, [this, box] { tagBoxEdited(box); });
  // A lookup lets events through while it waits, a screen reader's press
  // among them: no rip starts inside it.
  connect(site_.CmdConvert, &QPushButton::clicked, this, [this] {
    if (!lookupRunning_) CmdConvert_Click();
  });
  connect(site_.CmdConvertWma, &QPushButton::clicked, this, [this] {
    if (!lookupRunning_) CmdConvertWma_Click();
  });
  connect(m_cMACAudio.get(), &cMACAudioSimple::Progress, this,
          [this](float done, bool &cancel) { m_cMACAudio_Progress(done, cancel); });
}

void CdRipPart::selectEntry(QComboBox *box, int index) {
  {
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(index);
  }
  if (box == ComCodeSet) ComCodeSet_Click();
  if (box == site_.lstInterfaces) lstInterfaces_Click();
}

void CdRipPart::formLoad() {
  for (QComboBox *box : {ComWav, ComWav0, ComWav1, ComWav2, ComWav3, ComWav4}) selectEntry(box, 0);
  selectEntry(ComCodeSet, 0);
  selectEntry(site_.lstInterfaces, 0);
  // Filled without pumping messages: it takes no time, and a pump here let a
  // queued click reach the window before it was shown.
  cmbGenra->clear();
  for (int index = 0; index < kGenreCount; ++index)
    cmbGenra->addItem(GenreName(static_cast<std::uint8_t>(index)));
  cmbGenra->addItem(GenreName(kNoGenre));
  cmbGenra->setCurrentIndex(kGenreCount);
}

void CdRipPart::formUnload() {
  if (m_cMACAudio && m_cMACAudio->Processing()) m_cMACAudio->Cancel();
}

void CdRipPart::notice(const QString &message) const {
  // A track's failure stays to be read after the rip.
  ShowTrayBalloon(message, QStringLiteral("Varelune 2005"), encoding::noticeKind(message));
}

}  // namespace varelune::cdwindow
