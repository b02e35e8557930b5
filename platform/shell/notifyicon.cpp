#include "platform/shell/notifyicon.h"

#include "platform/base/codepage.h"

#include <QList>

namespace varelune {
namespace {

TrayShell *g_shell = nullptr;

struct IconKey {
  QObject *owner;
  std::uint32_t id;
  bool operator==(const IconKey &) const = default;
};

// The icons added and not deleted. The desktop tray shows one: the one
// added last; it goes when the last of them is deleted.
QList<IconKey> &addedIcons() {
  static QList<IconKey> icons;
  return icons;
}

bool add(const NotifyIconData &data, const IconKey &key) {
  if (addedIcons().contains(key)) return false;
  const QString tip = (data.uFlags & NIF_TIP) ? cutToField(data.szTip, kTipBytes) : QString();
  const QString icon = (data.uFlags & NIF_ICON) ? data.hIcon : QString();
  if (!g_shell->addIcon(tip, icon)) return false;
  addedIcons().append(key);
  return true;
}

bool modify(const NotifyIconData &data, const IconKey &key) {
  if (!addedIcons().contains(key)) return false;
  if (data.uFlags & (NIF_TIP | NIF_ICON)) {
    const QString tip = (data.uFlags & NIF_TIP) ? cutToField(data.szTip, kTipBytes) : QString();
    const QString icon = (data.uFlags & NIF_ICON) ? data.hIcon : QString();
    if (!g_shell->updateIcon(tip, icon)) return false;
  }
  if ((data.uFlags & NIF_INFO) && !data.szInfo.isEmpty())
    g_shell->showNotice({cutToField(data.szInfoTitle, kInfoTitleBytes),
                         cutToField(data.szInfo, kInfoBytes), data.dwInfoFlags});
  return true;
}

bool remove(const IconKey &key) {
  if (!addedIcons().removeOne(key)) return false;
  if (addedIcons().isEmpty()) g_shell->removeIcon();
  return true;
}

}  // namespace

void setTrayShell(TrayShell *shell) {
  g_shell = shell;
  addedIcons().clear();
}

TrayShell *trayShell() {
  return g_shell;
}

bool Shell_NotifyIconA(std::uint32_t message, const NotifyIconData &data) {
  if (!g_shell) return false;
  const IconKey key{data.hWnd, data.uID};
  switch (message) {
    case NIM_ADD:
      return add(data, key);
    case NIM_MODIFY:
      return modify(data, key);
    case NIM_DELETE:
      return remove(key);
    default:
      return false;
  }
}

QString cutToField(const QString &text, int fieldBytes) {
  // The field ends at its first NUL, as the record's text does.
  const qsizetype nul = text.indexOf(QChar(u'\0'));
  const QString content = nul >= 0 ? text.left(nul) : text;
  return content.left(ansiPrefixLength(content, fieldBytes - 1));
}

}  // namespace varelune
