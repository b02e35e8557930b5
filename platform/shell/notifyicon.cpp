#include "platform/shell/notifyicon.h"

#include "platform/base/codepage.h"

#include <QList>

namespace varelune {
namespace {

TrayShell *g_shell = nullptr;

struct IconKey {
  QObject *owner;
  int id;
  bool operator==(const IconKey &) const = default;
};

// An icon added and not deleted, with what it shows.
struct AddedIcon {
  IconKey key;
  QString tip;
  QString icon;
};

// The desktop tray shows one icon: the one added last; it goes when the
// last of them is deleted.
QList<AddedIcon> &addedIcons() {
  static QList<AddedIcon> icons;
  return icons;
}

qsizetype indexOf(const IconKey &key) {
  const QList<AddedIcon> &icons = addedIcons();
  for (qsizetype i = 0; i < icons.size(); ++i)
    if (icons.at(i).key == key) return i;
  return -1;
}

bool add(const NotifyIconData &data, const IconKey &key) {
  if (indexOf(key) >= 0) return false;
  const QString tip = cutToField(data.tip, kTipBytes);
  if (!g_shell->addIcon(tip, data.icon)) return false;
  addedIcons().append({key, tip, data.icon});
  return true;
}

// What changed of a text that is left as it is when empty; empty when
// nothing changed.
QString changed(QString &shown, const QString &asked) {
  if (asked.isEmpty() || asked == shown) return {};
  shown = asked;
  return asked;
}

bool modify(const NotifyIconData &data, const IconKey &key) {
  const qsizetype at = indexOf(key);
  if (at < 0) return false;
  AddedIcon &added = addedIcons()[at];
  const QString tip = changed(added.tip, cutToField(data.tip, kTipBytes));
  const QString icon = changed(added.icon, data.icon);
  if ((!tip.isEmpty() || !icon.isEmpty()) && !g_shell->updateIcon(tip, icon)) return false;
  if (!data.noticeText.isEmpty())
    g_shell->showNotice({cutToField(data.noticeTitle, kInfoTitleBytes),
                         cutToField(data.noticeText, kInfoBytes), data.noticeIcon,
                         data.noticeKind});
  return true;
}

bool remove(const IconKey &key) {
  const qsizetype at = indexOf(key);
  if (at < 0) return false;
  addedIcons().removeAt(at);
  if (addedIcons().isEmpty()) g_shell->removeIcon();
  return true;
}

}  // namespace

void setTrayShell(TrayShell *shell) {
  g_shell = shell;
  addedIcons().clear();
}

bool Shell_NotifyIconA(NotifyIconMessage message, const NotifyIconData &data) {
  if (!g_shell) return false;
  const IconKey key{data.owner, data.id};
  switch (message) {
    case NotifyIconMessage::Add:
      return add(data, key);
    case NotifyIconMessage::Modify:
      return modify(data, key);
    case NotifyIconMessage::Delete:
      return remove(key);
  }
  return false;
}

QString cutToField(const QString &text, int fieldBytes) {
  // A text ends at its first NUL, as the desktop would show it.
  const qsizetype nul = text.indexOf(QChar(u'\0'));
  const QString content = nul >= 0 ? text.left(nul) : text;
  return content.left(ansiPrefixLength(content, fieldBytes - 1));
}

}  // namespace varelune
