#pragma once

#include <QString>

class QObject;

namespace varelune {

// The icon shown beside a desktop notice.
enum class NoticeIcon { None, Information, Warning, Error };

// What a notice tells. A status (a run begins, a run ended well) replaces
// the status shown; a failure takes the place of the status shown but is
// never replaced itself, so that every file a run could not make is still
// there to be read once the run is over.
enum class NoticeKind { Status, Failure };

// The tray icon as the program describes it. The owner and id name the
// icon; an empty icon or tip is left as the icon has it (a new icon without
// one shows the program's own), and a notice text asks for a notice. Texts are kept as given: the
// shell cuts them.
struct NotifyIconData {
  QObject *owner = nullptr;
  int id = 0;
  QString icon;  // a resource or file path, or a theme name
  QString tip;
  QString noticeText;
  QString noticeTitle;
  NoticeIcon noticeIcon = NoticeIcon::Information;
  NoticeKind noticeKind = NoticeKind::Status;
};

enum class NotifyIconMessage { Add, Modify, Delete };

// Field widths in ANSI bytes, the closing NUL included.
inline constexpr int kTipBytes = 128;
inline constexpr int kInfoBytes = 256;
inline constexpr int kInfoTitleBytes = 64;

// One desktop notice as the desktop shows it.
struct TrayNotice {
  QString title;
  QString message;
  NoticeIcon icon = NoticeIcon::Information;
  NoticeKind kind = NoticeKind::Status;
};

// The desktop side of the tray: where the icon sits and notices appear.
// The program installs the Qt one (platform/shell/trayicon.h); tests
// install a recorder.
class TrayShell {
 public:
  virtual ~TrayShell() = default;
  virtual bool addIcon(const QString &tip, const QString &icon) = 0;
  // Only what changed is given; the rest is empty.
  virtual bool updateIcon(const QString &tip, const QString &icon) = 0;
  virtual void removeIcon() = 0;
  // A status notice replaces the status shown; see NoticeKind.
  virtual void showNotice(const TrayNotice &notice) = 0;
};
// Not owned; nullptr removes it (every call then fails).
void setTrayShell(TrayShell *shell);

// Adds, modifies or deletes the icon named by owner and id. Modify and
// delete fail for an icon that was never added; add fails for one already
// there. A modify with a notice text shows a notice. The tip, notice text
// and title are cut here to their fields (kTipBytes, kInfoBytes,
// kInfoTitleBytes) without splitting a character.
bool Shell_NotifyIconA(NotifyIconMessage message, const NotifyIconData &data);

// The longest start of text that fits fieldBytes - 1 ANSI bytes.
QString cutToField(const QString &text, int fieldBytes);

}  // namespace varelune
