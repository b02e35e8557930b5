#pragma once

#include "platform/shell/notifyicon.h"

#include <QString>

namespace varelune {

// The program's one tray-icon record: filled and added at start-up, deleted
// at exit, modified by every notice.
extern NotifyIconData TrayIconData;

// Shows message with title as a notice on the tray icon (information icon);
// a status notice replaces the status shown, a failure stays (NoticeKind).
// Nothing is shown, and nothing said, when the icon is missing.
void ShowTrayBalloon(const QString &message, const QString &title,
                     NoticeKind kind = NoticeKind::Status);

}  // namespace varelune
