/*
 * Builds a modal Qt dialog that shows an APE file's details as a form of selectable text rows, and
 * registers it with the codec library as its info-dialog presenter. installApeInfoDialog hands
 * over one static QtPresenter. Each later showInfo call builds an ApeInfoDialog over the given
 * details, parented to the window found from the owner handle, and runs it until the user closes
 * it.
 */
#include "platform/ape/apeinfodialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace varelune::ape {
namespace {

// Only the five listed levels get a name; any other value is shown as its bare number, so 2500
// gives "2500".
QString levelName(int level) {
  switch (level) {
    case 1000:
      return QStringLiteral("Fast (1000)");
    case 2000:
      return QStringLiteral("Normal (2000)");
    case 3000:
      return QStringLiteral("High (3000)");
    case 4000:
      return QStringLiteral("Extra high (4000)");
    case 5000:
      return QStringLiteral("Insane (5000)");
    default:
      return QString::number(level);
  }
}

// Truncates rather than rounds, and minutes are neither padded nor capped at 59: 125.678 gives
// whole 125 and shows "2:05.67".
QString duration(double seconds) {
  const auto whole = qint64(seconds);
  return QStringLiteral("%1:%2.%3")
      .arg(whole / 60)
      .arg(whole % 60, 2, 10, QLatin1Char('0'))
      .arg(int((seconds - double(whole)) * 100), 2, 10, QLatin1Char('0'));
}

class QtPresenter : public InfoDialogPresenter {
 public:
  void showInfo(const ApeFileDetails &details, std::uintptr_t owner) override {
    // A zero owner means no parent. Otherwise the handle is looked up among Qt's widgets, and a
    // handle Qt does not know yields a null parent, so the dialog is then top-level.
    ApeInfoDialog dialog(details, owner != 0 ? QWidget::find(WId(owner)) : nullptr);
    // exec blocks until the dialog closes, so the stack-held dialog lives exactly as long as it is
    // shown.
    dialog.exec();
  }
};

}  // namespace

ApeInfoDialog::ApeInfoDialog(const ApeFileDetails &details, QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ApeInfoDialog"));
  setWindowTitle(QStringLiteral("APE File Info"));
  auto *form = new QFormLayout;
  // Each value label can be selected with the mouse so its text can be copied; the form takes the
  // label when the row is added.
  auto add = [&](const char *label, const QString &value) {
    auto *text = new QLabel(value);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QString::fromLatin1(label), text);
  };
  add("File:", QFile::decodeName(QByteArray::fromStdString(details.path)));
  // The version is split into thousands and a remainder padded to at least two digits: 3990 shows
  // "3.990" and 4010 shows "4.10".
  add("Version:", QStringLiteral("%1.%2")
                      .arg(details.fileVersion / 1000)
                      .arg(details.fileVersion % 1000, 2, 10, QLatin1Char('0')));
  add("Compression level:", levelName(details.compressionLevel));
  add("Format:",
      QStringLiteral("%1 Hz, %2-bit, %3")
          .arg(details.sampleRate)
          .arg(details.bitsPerSample)
          .arg(details.channels == 1 ? QStringLiteral("mono") : QStringLiteral("stereo")));
  add("Length:", QStringLiteral("%1 (%2 blocks, %3 frames)")
                     .arg(duration(details.seconds()))
                     .arg(details.totalBlocks)
                     .arg(details.totalFrames));
  add("File size:", QStringLiteral("%1 bytes").arg(details.fileBytes));
  add("WAV size:", QStringLiteral("%1 bytes").arg(details.wavBytes));
  add("Compression:", QStringLiteral("%1%").arg(details.ratio() * 100.0, 0, 'f', 2));
  // Every tag field gets a row even when empty; track 0 shows as empty, and genreName gives empty
  // text for numbers outside its table.
  if (details.hasTag) {
    add("Title:", details.tag.title);
    add("Artist:", details.tag.artist);
    add("Album:", details.tag.album);
    add("Year:", details.tag.year);
    add("Comment:", details.tag.comment);
    add("Track:", details.tag.track ? QString::number(details.tag.track) : QString());
    add("Genre:", genreName(details.tag.genre));
  }
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

void installApeInfoDialog() {
  // A function-local static, so the address handed to the library stays valid until program exit.
  static QtPresenter presenter;
  setInfoDialogPresenter(&presenter);
}

}  // namespace varelune::ape
