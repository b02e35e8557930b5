// The CD window's controls at their places (pixels = twips / 15, absolute
// placement) with their designed texts and colours.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include "cdwindow/cdtracktime.h"
#include "cdwindow/frmconvert.h"
#include "cdwindow/frmconvert_layout.h"
#include "controls/bgrcolor.h"
#include "controls/placement.h"
#include "controls/programicon.h"
#include "controls/velslider.h"
#include "controls/velslider_paint.h"
#include "controls/xp_progressbar.h"

using varelune::controls::colorFromBgr;
using varelune::controls::makeControl;
using varelune::controls::place;
using varelune::controls::placeText;
using varelune::controls::tw;
using varelune::controls::velSlider;
using varelune::controls::XP_ProgressBar;

namespace varelune::cdwindow {

namespace {

// The pictures of the player's buttons, drawn rather than shipped.
enum class Glyph { Previous, Play, Pause, Stop, Next };

// Draws each player button's picture on a transparent 16 by 16 pixmap, all shapes filled in one
// colour with no outline, so every button shares one look.
QIcon playerIcon(Glyph glyph) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(colorFromBgr(0x804000));
  // The triangle's base is a vertical edge at x = left, from y 3 to y 13, and its tip is at x =
  // right, y 8. When right is less than left, the triangle points left.
  auto triangle = [&](qreal left, qreal right) {
    QPainterPath path;
    path.moveTo(left, 3);
    path.lineTo(right, 8);
    path.lineTo(left, 13);
    path.closeSubpath();
    p.drawPath(path);
  };
  switch (glyph) {
    case Glyph::Previous:
      p.drawRect(QRectF(2, 3, 2, 10));
      // The bar covers x 2 to 4, and the triangle points left with its tip at x 5, just past the
      // bar.
      triangle(13, 5);
      break;
    case Glyph::Play:
      triangle(4, 13);
      break;
    case Glyph::Pause:
      p.drawRect(QRectF(4, 3, 3, 10));
      p.drawRect(QRectF(9, 3, 3, 10));
      break;
    case Glyph::Stop:
      p.drawRect(QRectF(4, 4, 8, 8));
      break;
    case Glyph::Next:
      // Mirrors Previous: the triangle points right with its tip at x 11, and the bar covers x 12
      // to 14.
      triangle(3, 11);
      p.drawRect(QRectF(12, 3, 2, 10));
      break;
  }
  return QIcon(pixmap);
}

// The check boxes of the striped list: drawn on a plain face, not on the
// list's tiled background.
class TrackItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  // Only this item's option gets a white Base brush. The list's own palette from applyColours, and
  // the striping laid over it, still colour the rows.
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->palette.setBrush(QPalette::Base, QColor(Qt::white));
  }
};

}  // namespace

namespace {

// Index 2 of CdImageList draws the playing mark; every other index draws the program icon scaled
// to 16 pixels.
QPixmap drawListImage(bool playing) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  if (playing) {
    // The track being played: a green play mark.
    QPainterPath path;
    path.moveTo(4, 2);
    path.lineTo(14, 8);
    path.lineTo(4, 14);
    path.closeSubpath();
    p.setPen(QPen(colorFromBgr(0x006000), 1));
    p.setBrush(colorFromBgr(0x00B000));
    p.drawPath(path);
  } else {
    p.drawPixmap(0, 0, controls::programIcon(16));
  }
  return pixmap;
}

}  // namespace

QIcon CdImageList::ListImage(int index) const {
  // Drawn once for the process: a new icon for every row at every track
  // start gave the global pixmap cache new entries each time, memory that
  // grew with every track and every opening of the window.
  static const QIcon *const playing = new QIcon(drawListImage(true));
  static const QIcon *const other = new QIcon(drawListImage(false));
  // Any index but 2 yields the plain track image, including 0 or an index out of range.
  return index == 2 ? *playing : *other;
}

// The order matters. The fixed size comes first so that width() inside createHeader is already
// 6810 / 15 = 454 pixels. Frm1 must exist before createTrackPage fills it. applyColours comes last
// because it reads Label1, Line1 and LvCD, which are only set by the steps before it.
void frmConvert::createControls() {
  setWindowTitle(kCaption);
  setFixedSize(tw(kWindowWidth), tw(kWindowHeight));
  // A fixed single border with a caption but no close box, minimise or
  // maximise button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  createHeader();
  TabMain = makeControl<QTabBar>(this, QStringLiteral("TabMain"));
  TabMain->addTab(QStringLiteral("主畫面"));
  TabMain->addTab(QStringLiteral("壓縮設定"));
  TabMain->setExpanding(false);
  place(TabMain, kTabStrip);
  Frm2 = makeControl<QFrame>(this, QStringLiteral("Frm2"));
  // Frm1 is created after Frm2, so as the later sibling it sits on top where the two pages
  // overlap.
  Frm1 = makeControl<QFrame>(this, QStringLiteral("Frm1"));
  for (QFrame *page : {Frm1, Frm2}) {
    page->setFrameShape(QFrame::StyledPanel);
    place(page, kPage);
  }
  // The window opens on the first tab, whose page is Frm1.
  Frm2->hide();
  createTrackPage();
  createCommands();
  createLookupSettings();
  // Only the interval of 1000 ms is set here; the timer is not started.
  filetimer = makeControl<QTimer>(this, QStringLiteral("filetimer"));
  filetimer->setInterval(1000);
  applyColours();
}

void frmConvert::createHeader() {
  Picture1 = makeControl<QWidget>(this, QStringLiteral("Picture1"));
  place(Picture1, kHeader);
  Picture1->setAutoFillBackground(true);
  QPalette header = Picture1->palette();
  // The header fills itself with the palette's Base colour instead of the dialog's Window colour.
  header.setColor(QPalette::Window, header.color(QPalette::Base));
  Picture1->setPalette(header);

  Label1 = controls::makeHeading(Picture1, "Label1", QStringLiteral("CD 音軌轉換"), 105, 45);

  Label2 = makeControl<QLabel>(Picture1, QStringLiteral("Label2"));
  Label2->setWordWrap(true);
  Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label2->setText(
      QStringLiteral("　　本功能可以幫你抓出你 CD 音樂光碟片中的音軌，並將所抓取出的音樂轉換成 "
                     "MP3 、WAV 、APE、OGG、.....等不同的音樂檔案格式，轉換的速度很不錯，"
                     "轉換時可以先聽一下您所要轉換的音樂。"));
  place(Label2, {285, 360, 5490, 840});

  Image1 = makeControl<QLabel>(Picture1, QStringLiteral("Image1"));
  place(Image1, {5910, 165, 750, 750});
  // tw turns 750 twips into 50 pixels, so the icon is drawn at the label's full size.
  Image1->setPixmap(controls::programIcon(tw(750)));

  Line1 = makeControl<QFrame>(Picture1, QStringLiteral("Line1"));
  // Placed in pixels, not twips: the header is 1230 / 15 = 82 pixels high, so the 2-pixel line
  // covers rows 80 and 81 across the window's full 454 pixels.
  Line1->setGeometry(0, tw(kHeader.height) - 2, width(), 2);
  Line1->setAutoFillBackground(true);
}

void frmConvert::createTrackPage() {
  LabCD[0] = controls::makeLabel(Frm1, "LabCD(0)", QStringLiteral("光碟裝置："), kDriveLabel);
  CDDrive = makeControl<QComboBox>(Frm1, QStringLiteral("CDDrive"));
  place(CDDrive, kDriveBox);

  // A plain QObject owned by the dialog. It supplies icons to LvCD and is not shown itself.
  ImageList1 = new CdImageList(this);
  ImageList1->setObjectName(QStringLiteral("ImageList1"));
  LvCD = makeControl<QTreeWidget>(Frm1, QStringLiteral("LvCD"));
  place(LvCD, kTrackList);
  LvCD->setColumnCount(2);
  LvCD->setHeaderLabels({QStringLiteral("歌曲名稱"), QStringLiteral("時間")});
  LvCD->setRootIsDecorated(false);
  LvCD->setUniformRowHeights(true);
  LvCD->setSelectionMode(QAbstractItemView::SingleSelection);
  LvCD->setSelectionBehavior(QAbstractItemView::SelectRows);
  // One click on the selected item edits its name.
  LvCD->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  LvCD->header()->setStretchLastSection(false);
  LvCD->header()->setSectionsMovable(false);
  // The time column is 60 pixels wide. The name column gets the list's 426 pixels minus 60 minus
  // 24, which is 342 pixels.
  LvCD->setColumnWidth(1, tw(900));
  LvCD->setColumnWidth(0, tw(kTrackList.width) - tw(900) - 24);
  LvCD->setItemDelegate(new TrackItemDelegate(LvCD));
  LvCD->setToolTip(QStringLiteral("點兩下可播放音樂，點一下可以更改專輯內容"));

  // member points at the frmConvert field, so the loop stores each new button in its own member.
  struct PlayerButton {
    QPushButton **member;
    const char *name;
    const char16_t *tip;
    Glyph glyph;
  };
  const PlayerButton buttons[] = {
      {&CmdPrevTrk, "CmdPrevTrk", u"上一首", Glyph::Previous},
      {&CmdPlay, "CmdPlay", u"播放", Glyph::Play},
      {&CmdPauRes, "CmdPauRes", u"暫停", Glyph::Pause},
      {&CmdStop, "CmdStop", u"停止", Glyph::Stop},
      {&CmdNextTrk, "CmdNextTrk", u"下一首", Glyph::Next},
  };
  // The buttons start at x = 120 twips, 480 apart: 120, 600, 1080, 1560 and 2040. Each is 450
  // wide, leaving 30 twips between them. kEqButton continues this row at 2520.
  int left = kPlayerButtonLeft;
  for (const PlayerButton &b : buttons) {
    *b.member = controls::makeButton(
        Frm1, b.name, QString(), {left, kPlayerButtonTop, kPlayerButtonWidth, kPlayerButtonHeight},
        QString::fromUtf16(b.tip));
    (*b.member)->setIcon(playerIcon(b.glyph));
    left += kPlayerButtonStep;
  }
  createSliders();
  CmdSelectAll = controls::makeButton(Frm1, "CmdSelectAll", QStringLiteral("全 選"),
                                      kSelectAllButton, QStringLiteral("全選 / 全否"));
}

void frmConvert::createSliders() {
  struct Range {
    velSlider **member;
    const char16_t *name;
    const char16_t *spoken;  // the name a screen reader gives
    TwipsRect place;
    int min, max, value;
  };
  const Range sliders[] = {
      {&Vel1, u"Vel1", u"播放位置", kPositionSlider, 0, kPositionMax, 0},
      {&Vel2, u"Vel2", u"音量", kVolumeSlider, 0, 100, 30},
      {&Vel3, u"Vel3", u"平衡", kBalanceSlider, -100, 100, 0},
  };
  // setValue comes after both bounds, and each start value lies inside its range: 0 in
  // 0..kPositionMax, 30 in 0..100, 0 in -100..100.
  for (const Range &r : sliders) {
    auto *s = makeControl<velSlider>(Frm1, QString::fromUtf16(r.name));
    s->setAccessibleName(QString::fromUtf16(r.spoken));
    place(s, r.place);
    s->setOrientation(controls::kHorizontal);
    s->setSliderIcon(controls::sliderThumbPicture(controls::kHorizontal));
    s->setRailStyle(controls::kRailPictureStyle);
    // The control takes the rail picture's length plus the thumb's margins.
    s->setRailPicture(controls::sliderRailPicture(controls::kHorizontal, tw(r.place.width) - 4));
    s->setShowValueTip(false);
    s->setMax(r.max);
    s->setMin(r.min);
    s->setValue(r.value);
    *r.member = s;
  }
}

// The progress row and the four commands sit on the window itself, not on a page, so they stay
// visible on both tabs.
void frmConvert::createCommands() {
  LabCD[14] = controls::makeLabel(this, "LabCD(14)", QStringLiteral("轉換進度："), kProgressLabel);
  EncProg = new XP_ProgressBar(this);
  EncProg->setObjectName(QStringLiteral("EncProg"));
  place(EncProg, kProgressBar);
  EncProg->setColor(0x6E4287);
  LabCD[15] = controls::makeLabel(this, "LabCD(15)", QStringLiteral("0 %"), kPercentLabel);

  CmdLoadServers =
      controls::makeButton(this, "CmdLoadServers", QStringLiteral("伺服器清單"), kLoadServersButton,
                           QStringLiteral("選擇線上的 FreeDB 伺服器清單"));
  CmdFreeDB = controls::makeButton(this, "CmdFreeDB", QStringLiteral("專輯搜尋"), kFreeDbButton,
                                   QStringLiteral("線上 FreeDB 專輯搜尋"));
  // The two start buttons lie at the same place; the chosen target shows one.
  CmdConvertWma =
      controls::makeButton(this, "CmdConvertWma", QStringLiteral("開 始 轉 換"), kConvertButton);
  // CmdConvert is the start button shown at first; its twin at the same place stays hidden.
  CmdConvertWma->hide();
  CmdConvert =
      controls::makeButton(this, "CmdConvert", QStringLiteral("開 始 轉 換"), kConvertButton);
  CmdQuit = controls::makeButton(this, "CmdQuit", QStringLiteral("離 開"), kQuitButton,
                                 QStringLiteral("結束 CD 音軌轉換"));
  // The four disc commands exist by now and start disabled. CDDrive_Click enables them once it has
  // listed a disc, and filetimer_Timer disables them while the door is open.
  setDiscCommandsEnabled(false);
}

void frmConvert::createLookupSettings() {
  // kHiddenTop is 7200 twips, below the window's 6900-twip height. These controls exist and keep
  // their values but cannot be seen.
  const int top = kHiddenTop;
  // A public lookup server that answers today, and an address of the
  // reserved example domain for the hello of every request.
  txtServer = makeControl<QLineEdit>(this, QStringLiteral("txtServer"));
  // The server and the address are only start values in ordinary line edits.
  txtServer->setText(QStringLiteral("gnudb.gnudb.org"));
  place(txtServer, {90, top, 2000, 300});
  txtEmail = makeControl<QLineEdit>(this, QStringLiteral("txtEmail"));
  txtEmail->setText(QStringLiteral("user@example.org"));
  place(txtEmail, {2190, top, 2000, 300});
  lstInterfaces = makeControl<QComboBox>(this, QStringLiteral("lstInterfaces"));
  lstInterfaces->addItems({QStringLiteral("AUTO"), QStringLiteral("SPTI"), QStringLiteral("ASPI"),
                           QStringLiteral("MCI")});
  place(lstInterfaces, {4290, top, 1000, 315});
  chkFuzzy = makeControl<QCheckBox>(this, QStringLiteral("chkFuzzy"));
  chkFuzzy->setText(QStringLiteral("專輯選擇"));
  // Checked by default.
  chkFuzzy->setChecked(true);
  chkFuzzy->setToolTip(QStringLiteral("若線上有重覆的項目時可以選擇您所喜愛的專輯"));
  placeText(chkFuzzy, {5390, top, 1300, 300});
  chkRWFlags = makeControl<QCheckBox>(this, QStringLiteral("chkRWFlags"));
  // Never shown. filetimer_Timer writes the drive's door state into it on each tick and reads it
  // back.
  chkRWFlags->hide();
}

// Runs after all controls exist. Line1 shows its colour because createHeader turned on its
// background filling. LvCD's Base colour is the same value CDDrive_Click uses as the second stripe
// colour.
void frmConvert::applyColours() {
  QPalette title = Label1->palette();
  title.setColor(QPalette::WindowText, colorFromBgr(0xD54600));
  Label1->setPalette(title);
  QPalette line = Line1->palette();
  line.setColor(QPalette::Window, colorFromBgr(0xC0C0C0));
  Line1->setPalette(line);
  QPalette list = LvCD->palette();
  list.setColor(QPalette::Base, colorFromBgr(0xFAFAFE));
  LvCD->setPalette(list);
}

}  // namespace varelune::cdwindow
