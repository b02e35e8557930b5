// The controls of the main window at their designed places (pixels = twips
// / 15, absolute placement) with their designed texts and colours.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionHeaderV2>
#include <QTextLayout>
#include <QTreeWidget>

#include "controls/bgrcolor.h"
#include "controls/placement.h"
#include "controls/programicon.h"
#include "controls/xp_progressbar.h"
#include "drivers/formats.h"
#include "encoding/formattables.h"
#include "mainwindow/frmmain.h"

using varelune::controls::colorFromBgr;
using varelune::controls::makeControl;
using varelune::controls::place;
using varelune::controls::placeText;
using varelune::controls::tw;
using varelune::controls::XP_ProgressBar;
using varelune::encoding::text;

namespace varelune::mainwindow {

namespace {

// A label sized to its text, centred on its designed row.
constexpr controls::TwipsRect labelRow(int left, int top) {
  // Every such label gets the given left and top, a width of 0 and a height of 180 twips.
  return {left, top, 0, 180};
}

QComboBox *dropDown(QWidget *parent, const char *name, int l, int t, int w, int h) {
  auto *box = makeControl<QComboBox>(parent, name);
  box->setEditable(false);
  // The height is raised to at least 315 twips. Every caller here passes 300, so each drop-down
  // ends up 315 twips tall.
  place(box, l, t, w, std::max(h, 315));
  return box;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const char *caption, int l, int t, int w,
                    int h) {
  auto *c = makeControl<QCheckBox>(parent, name);
  c->setText(text(caption));
  placeText(c, l, t, w, h);
  return c;
}

QLineEdit *textBox(QWidget *parent, const char *name, int l, int t, int w, int h, int maxLength) {
  auto *e = makeControl<QLineEdit>(parent, name);
  place(e, l, t, w, h);
  // A maxLength of 0 keeps the line edit's own limit. The ID3 fields pass 30 and the year passes
  // 4.
  if (maxLength > 0) e->setMaxLength(maxLength);
  return e;
}

QFrame *frame(QWidget *parent, const char *name, int l, int t, int w, int h) {
  auto *f = makeControl<QFrame>(parent, name);
  // FmWav2 and FrmID3 are both made here, with the same place and size.
  f->setFrameShape(QFrame::StyledPanel);
  f->setFrameShadow(QFrame::Sunken);
  place(f, l, t, w, h);
  return f;
}

// Text and back colours of an input control, on its palette.
void colourInput(QWidget *w, std::uint32_t textColour) {
  QPalette palette = w->palette();
  const QColor back = colorFromBgr(0xFAFAFE);
  const QColor fore = colorFromBgr(textColour);
  // Only the Active and Inactive groups are set, so a disabled control keeps the style's disabled
  // colours. Base and Button both get the back colour; Text and ButtonText both get the text
  // colour.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Base, back);
    palette.setColor(group, QPalette::Button, back);
    palette.setColor(group, QPalette::Text, fore);
    palette.setColor(group, QPalette::ButtonText, fore);
  }
  w->setPalette(palette);
}

void colourText(QWidget *w, std::uint32_t textColour) {
  QPalette palette = w->palette();
  // This form of setColor sets WindowText in every colour group, the disabled group included.
  palette.setColor(QPalette::WindowText, colorFromBgr(textColour));
  w->setPalette(palette);
}

// A wrapped label drawn at the designed line pitch: the CJK face spaces its
// lines wider than the designed face, and the banner has room for three.
class WrappedLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    QTextLayout layout(text(), font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // The pitch is ascent plus descent less 4 pixels, but never below 12. Ascent 14 and descent 4
    // give 14; ascent 10 and descent 3 give 12 instead of 9.
    const int pitch = std::max(fontMetrics().ascent() + fontMetrics().descent() - 4, 12);
    layout.beginLayout();
    int y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width());
      // Each line takes the label's full width and sits 3 pixels above its slot: the first at y =
      // -3, the next at pitch - 3.
      line.setPosition(QPointF(0, y - 3));
      y += pitch;
    }
    layout.endLayout();
    // The layout is drawn in one pass and QLabel's own painting is never called, so only the text,
    // font and palette shape the result.
    layout.draw(&painter, QPointF(0, 0));
  }
};

// The list's header, measured in the face it is drawn in. Qt measures a
// header's sections in the bold face of highlighted sections, which this
// header never shows (nor does the design's list): that face then had to be
// loaded before the window could show, for nothing drawn.
class ListHeader : public QHeaderView {
 public:
  explicit ListHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {
    // As a tree view's own header and a tree widget's start.
    setSectionsMovable(true);
    setStretchLastSection(true);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Header sections do not respond to clicks.
    setSectionsClickable(false);
  }

 protected:
  QSize sectionSizeFromContents(int logicalIndex) const override {
    // With highlighted sections or no model, the base measurement is used unchanged. Otherwise a
    // size hint from the model wins, and the size is computed here only when the model gives none.
    if (highlightSections() || !model()) return QHeaderView::sectionSizeFromContents(logicalIndex);
    ensurePolished();
    const QVariant size = model()->headerData(logicalIndex, orientation(), Qt::SizeHintRole);
    if (size.isValid()) return size.toSize();
    QStyleOptionHeaderV2 option;
    initStyleOption(&option);
    option.section = logicalIndex;
    const QVariant face = model()->headerData(logicalIndex, orientation(), Qt::FontRole);
    // The section is measured in its own font when the model gives one, else in the header's font,
    // and never in a bold variant.
    option.fontMetrics =
        QFontMetrics(face.canConvert<QFont>() ? qvariant_cast<QFont>(face) : font());
    option.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    const QVariant decoration =
        model()->headerData(logicalIndex, orientation(), Qt::DecorationRole);
    option.icon = qvariant_cast<QIcon>(decoration);
    // The decoration may come as an icon or as a pixmap; the pixmap cast is tried when the icon
    // cast gives nothing.
    if (option.icon.isNull()) option.icon = qvariant_cast<QPixmap>(decoration);
    // A shown sort indicator is always measured as SortDown, whichever way it points.
    if (isSortIndicatorShown()) option.sortIndicator = QStyleOptionHeader::SortDown;
    // The style then sizes the section from this option.
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
  }
};

// Labels and images are windowless in the design: drawn beneath the
// windowed controls of their container, never taking their clicks. Lowered
// last first, they keep their order among themselves.
void lowerWindowless(QWidget *form) {
  const QList<QLabel *> labels = form->findChildren<QLabel *>();
  // findChildren searches the whole tree, so labels inside Picture5, FmWav2 and FrmID3 are
  // included, and lower() acts within each label's own parent. With labels A, B, C found in that
  // order, C goes down first, then B below it, then A below both, so A ends lowest.
  for (auto it = labels.crbegin(); it != labels.crend(); ++it) (*it)->lower();
}

}  // namespace

QIcon ImageList::ListImage(int) const {
  // Every index gives the same 16-pixel program icon; the index is not used.
  return QIcon(controls::programIcon(16));
}

void FrmMain::createControls() {
  setWindowTitle(QStringLiteral("Varelune 2005 V1.2"));
  // The size is fixed first, since the centring below uses rect().
  setFixedSize(tw(8415), tw(7785));
  // The form opens centred on the screen.
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  // The window asks for a title bar, system menu, minimise and close buttons only, with no
  // maximise button.
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setWindowIcon(QIcon(controls::programIcon(32)));

  CmdCodeQuit = controls::makeButton(this, "CmdCodeQuit", text("離　開"), {6765, 7335, 1560, 400});
  CmdWavFiles =
      controls::makeButton(this, "CmdWavFiles", text("載入檔案"), {6930, 5025, 1380, 400});
  CmdWavStop = controls::makeButton(this, "CmdWavStop", text("停止編碼"), {5565, 5025, 1380, 400});
  CmdWavStart =
      controls::makeButton(this, "CmdWavStart", text("開始編碼"), {4200, 5025, 1380, 400});
  CmdWavAll2 = controls::makeButton(this, "CmdWavAll2", text("全部移除"), {2835, 5025, 1380, 400});
  CmdWavAll1 =
      controls::makeButton(this, "CmdWavAll1", text("移除選擇檔案"), {1470, 5025, 1380, 400});
  CmdCD = controls::makeButton(this, "CmdCD", text("音軌轉換"), {105, 5025, 1380, 400});
  // Nothing to start, stop or remove before files are loaded.
  for (QPushButton *b : {CmdWavStop, CmdWavStart, CmdWavAll2, CmdWavAll1}) b->setEnabled(false);

  ComIntSet = dropDown(this, "ComIntSet", 1215, 1050, 1300, 300);
  // Entries follow the order of sourceFormats, because the batch code looks up ComIntSet's index
  // with sourceFormat.
  for (const auto &source : varelune::drivers::sourceFormats())
    ComIntSet->addItem(varelune::drivers::entryText(source.name));
  ComOutSet = dropDown(this, "ComOutSet", 3750, 1050, 1300, 300);
  // Entries follow the order of targetFormats, one per target format.
  for (const auto &target : varelune::drivers::targetFormats())
    ComOutSet->addItem(varelune::drivers::entryText(target.name));
  ChkDelWav = checkBox(this, "ChkDelWav", "音樂轉換完成之後刪除暫存檔案", 180, 7455, 3030, 180);

  createBanner();
  createListAndButtons();
  // FrmID3 first, so that FmWav2 lies in front of it.
  createId3Frame();
  createOptionsFrame();
  LWav0 = controls::makeLabel(this, "LWav0", text("來源格式：　　　　　　　　　目標格式："),
                              labelRow(210, 1110));
  // This runs after every control exists, so every label, including those in the banner and the
  // frames, goes beneath its container's other controls.
  lowerWindowless(this);
  // Colours come last, once every control they touch has been made.
  applyColours();
}

void FrmMain::createBanner() {
  Picture5 = makeControl<QWidget>(this, "Picture5");
  // The banner spans the window's full width, which createControls has already fixed.
  Picture5->setGeometry(0, 0, width(), tw(980));
  Picture5->setAutoFillBackground(true);
  QPalette banner = Picture5->palette();
  // The banner's background takes the palette's highlighted-text colour.
  banner.setColor(QPalette::Window, banner.color(QPalette::HighlightedText));
  Picture5->setPalette(banner);

  Label1 = controls::makeHeading(Picture5, "Label1", text("歡迎使用Varelune 2005"), 105, 60);

  Label3 = new WrappedLabel(Picture5);
  Label3->setObjectName(QStringLiteral("Label3"));
  Label3->setWordWrap(true);
  Label3->setText(
      text("　　Varelune可以輕鬆的轉換您電腦中的任何音樂格式，您可以將 Wav 轉換成 Ape‧Mpc‧Ogg "
           "..等等音樂格式，還可以相互轉換，目前已經可以支援 15 "
           "種常見的音樂格式，未來還會陸續加入新的音樂格式。"));
  // Down to the separator line: the CJK face needs the room for three lines.
  Label3->setGeometry(tw(285), tw(360), tw(7080), tw(960) - 1 - tw(360));

  Line1 = makeControl<QFrame>(Picture5, "Line1");
  // Line1 starts 30 twips left of the banner and runs to 9000 twips, wider than the window. It is
  // 2 pixels tall at tw(960) - 1, the y where Label3's height ends.
  Line1->setGeometry(tw(-30), tw(960) - 1, tw(9000) - tw(-30), 2);
  // The fill makes the Window colour that applyColours sets show as the line.
  Line1->setAutoFillBackground(true);

  Image1 = makeControl<QLabel>(Picture5, "Image1");
  place(Image1, 7515, 105, 750, 750);
  // The pixmap is requested at the label's own pixel size.
  Image1->setPixmap(controls::programIcon(tw(750)));
}

void FrmMain::createListAndButtons() {
  ImageList1 = new ImageList(this);
  ImageList1->setObjectName(QStringLiteral("ImageList1"));

  LvEn = makeControl<QTreeWidget>(this, "LvEn");
  // The custom header replaces the tree's own before the columns are set up.
  LvEn->setHeader(new ListHeader(LvEn));
  place(LvEn, 90, 1410, 8250, 3630);
  LvEn->setColumnCount(3);
  // The middle column has no title; it holds the file names and is hidden below.
  LvEn->setHeaderLabels({text("歌曲名稱"), QString(), text("檔案大小")});
  LvEn->setRootIsDecorated(false);
  LvEn->setUniformRowHeights(true);
  LvEn->setSelectionMode(QAbstractItemView::ExtendedSelection);
  LvEn->setSelectionBehavior(QAbstractItemView::SelectRows);
  LvEn->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The last column does not stretch, so the widths set here stand. This undoes the stretch that
  // ListHeader's constructor turns on.
  LvEn->header()->setStretchLastSection(false);
  LvEn->setColumnWidth(0, tw(6970));
  // Column 1 stays hidden yet still holds each row's file name for subItem1.
  LvEn->setColumnHidden(1, true);
  LvEn->setColumnWidth(2, tw(980));
  LvEn->setAcceptDrops(true);
  LvEn->viewport()->setAcceptDrops(true);
  // Drops are accepted on both the tree and its viewport in drop-only mode; eventFilter does the
  // actual handling.
  LvEn->setDragDropMode(QAbstractItemView::DropOnly);
  LvEn->viewport()->installEventFilter(this);
  // Both filters report to this window: the viewport's for drag and drop, the tree's for key
  // releases.
  LvEn->installEventFilter(this);
}

void FrmMain::createOptionsFrame() {
  FmWav2 = frame(this, "FmWav2", 90, 5400, 8250, 1860);
  // It covers the ID3 frame behind it.
  FmWav2->setAutoFillBackground(true);
  using namespace varelune::encoding;
  ComWav1 = dropDown(FmWav2, "ComWav1", 1095, 195, 1800, 300);
  for (const auto &entry : channelModes()) ComWav1->addItem(text(entry.label));
  ComWav2 = dropDown(FmWav2, "ComWav2", 1095, 600, 1800, 300);
  for (const auto &entry : constantBitRates()) ComWav2->addItem(text(entry.label));
  ComWav3 = dropDown(FmWav2, "ComWav3", 3990, 195, 1800, 300);
  for (const auto &entry : mp3VbrList()) ComWav3->addItem(text(entry.label));
  ComWav4 = dropDown(FmWav2, "ComWav4", 3990, 600, 1800, 300);
  for (const auto &entry : sampleRates()) ComWav4->addItem(text(entry.label));
  // The four encoder option lists start disabled.
  for (QComboBox *box : {ComWav1, ComWav2, ComWav3, ComWav4}) box->setEnabled(false);

  ChkCopyright = checkBox(FmWav2, "ChkCopyright", "版權宣告", 5955, 270, 1020, 180);
  ChkOriginal = checkBox(FmWav2, "ChkOriginal", "原始", 7300, 270, 700, 180);
  ChkCRC = checkBox(FmWav2, "ChkCRC", "CRC 錯誤保護", 5955, 660, 1470, 180);

  LWav1 = controls::makeLabel(FmWav2, "LWav1", text("聲音品質："), labelRow(165, 270));
  LWav2 = controls::makeLabel(FmWav2, "LWav2", text("壓縮比例："), labelRow(165, 675));
  LWav3 = controls::makeLabel(FmWav2, "LWav3", text("串流品質："), labelRow(3060, 270));
  LWav4 = controls::makeLabel(FmWav2, "LWav4", text("輸出音質："), labelRow(3060, 675));
  for (QLabel *label : {LWav1, LWav2, LWav3, LWav4}) label->setEnabled(false);
  LWav5 = controls::makeLabel(FmWav2, "LWav5", text("儲存路徑："), labelRow(165, 1080));
  // A maxLength of 0 sets no limit of its own on the path.
  FilePath = textBox(FmWav2, "FilePath", 1095, 1005, 6960, 300, 0);
  // The designed "C:\\" is the user's home folder here.
  FilePath->setText(QDir::homePath() + QLatin1Char('/'));
  CmdFile = controls::makeButton(FmWav2, "CmdFile", text("....."), {7590, 1035, 435, 255});
  // CmdFile lies over the right end of FilePath, which spans 1095 to 8055 twips, so it is raised
  // above the text box.
  CmdFile->raise();
  LWav6 = controls::makeLabel(FmWav2, "LWav6", text("轉換進度："), labelRow(165, 1500));
  EncProg = new XP_ProgressBar(FmWav2);
  EncProg->setObjectName(QStringLiteral("EncProg"));
  place(EncProg, 1095, 1410, 6495, 330);
  EncProg->setColor(0x800000);
  LWav7 = controls::makeLabel(FmWav2, "LWav7", text("0 %"), labelRow(7635, 1500));
  // The minimum width runs from the label's left edge to the frame's right edge less 6 pixels, and
  // the resize applies it at once.
  LWav7->setMinimumWidth(tw(8250) - tw(7635) - 6);
  LWav7->resize(LWav7->minimumWidth(), LWav7->height());
  // The frame is disabled during a run; the progress texts inside it are
  // never disabled themselves and keep their normal look.
  for (QLabel *label : {LWav6, LWav7}) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::Disabled, QPalette::WindowText,
                     palette.color(QPalette::Active, QPalette::WindowText));
    label->setPalette(palette);
  }
}

void FrmMain::createId3Frame() {
  FrmID3 = frame(this, "FrmID3", 90, 5400, 8250, 1860);
  // Its own fill keeps the window background from showing through the frame.
  FrmID3->setAutoFillBackground(true);
  ChkID3 = checkBox(FrmID3, "ChkID3", "使用 ID3標籤", 885, 225, 1560, 180);
  txtTitre = textBox(FrmID3, "txtTitre", 885, 510, 2800, 285, 30);
  txtArtiste = textBox(FrmID3, "txtArtiste", 4875, 510, 2800, 285, 30);
  txtAlbum = textBox(FrmID3, "txtAlbum", 885, 960, 2800, 285, 30);
  txtCommentaire = textBox(FrmID3, "txtCommentaire", 4875, 1425, 2800, 285, 30);
  txtAnnee = textBox(FrmID3, "txtAnnee", 4875, 960, 750, 285, 4);
  cmbGenra = dropDown(FrmID3, "cmbGenra", 885, 1425, 2800, 300);
  // The labels stand left of their fields.
  FmWav8 = controls::makeLabel(FrmID3, "FmWav8", text("歌名："), labelRow(165, 560));
  FmWav9 = controls::makeLabel(FrmID3, "FmWav9", text("專輯："), labelRow(165, 1010));
  FmWav10 = controls::makeLabel(FrmID3, "FmWav10", text("曲風："), labelRow(165, 1480));
  FmWav11 = controls::makeLabel(FrmID3, "FmWav11", text("歌手："), labelRow(4155, 560));
  FmWav12 = controls::makeLabel(FrmID3, "FmWav12", text("年度："), labelRow(4155, 1010));
  FmWav13 = controls::makeLabel(FrmID3, "FmWav13", text("備註："), labelRow(4155, 1480));
  // Every ID3 field and its label starts disabled, while ChkID3 itself stays enabled.
  for (QWidget *w : std::initializer_list<QWidget *>{txtTitre, txtArtiste, txtAlbum, txtCommentaire,
                                                     txtAnnee, cmbGenra, FmWav8, FmWav9, FmWav10,
                                                     FmWav11, FmWav12, FmWav13})
    w->setEnabled(false);
  // CmdID3 and CmdID3CR are children of the window, not the frame, and share one place and size;
  // CmdID3 starts disabled.
  CmdID3 = controls::makeButton(this, "CmdID3", text("ID3 標籤編輯"), {5220, 7335, 1560, 400});
  CmdID3->setEnabled(false);
  CmdID3CR = controls::makeButton(this, "CmdID3CR", text("返　回"), {5220, 7335, 1560, 400});
}

void FrmMain::applyColours() {
  // Each value goes through colorFromBgr, like every colour in this file.
  for (QWidget *w : {static_cast<QWidget *>(ComIntSet), static_cast<QWidget *>(ComWav2),
                     static_cast<QWidget *>(txtTitre), static_cast<QWidget *>(txtArtiste),
                     static_cast<QWidget *>(txtAlbum), static_cast<QWidget *>(txtCommentaire)})
    colourInput(w, 0xFF0000);
  for (QWidget *w : {static_cast<QWidget *>(ComOutSet), static_cast<QWidget *>(ComWav1),
                     static_cast<QWidget *>(txtAnnee)})
    colourInput(w, 0x0000FF);
  colourInput(ComWav3, 0x000080);
  colourInput(cmbGenra, 0x000080);
  colourInput(ComWav4, 0x800000);
  colourInput(FilePath, 0x800080);
  colourText(Label1, 0xD54600);
  colourText(Label3, 0xC00000);
  colourText(LWav7, 0xC00000);
  // Line1 shows this colour through its filled background.
  QPalette line = Line1->palette();
  line.setColor(QPalette::Window, colorFromBgr(0xC0C0C0));
  Line1->setPalette(line);
  QPalette list = LvEn->palette();
  // The list's Base is set for every group, with the same value as the input controls' back
  // colour.
  list.setColor(QPalette::Base, colorFromBgr(0xFAFAFE));
  LvEn->setPalette(list);
}

}  // namespace varelune::mainwindow
