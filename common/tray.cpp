#include "common/tray.h"

namespace varelune {

NotifyIconData TrayIconData;

void ShowTrayBalloon(const QString &message, const QString &title, NoticeKind kind) {
  // The owner, id, icon and tip stay as start-up put them.
  TrayIconData.noticeText = message;
  TrayIconData.noticeTitle = title;
  TrayIconData.noticeIcon = NoticeIcon::Information;
  TrayIconData.noticeKind = kind;
  Shell_NotifyIconA(NotifyIconMessage::Modify, TrayIconData);
}

}  // namespace varelune
