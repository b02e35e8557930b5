#pragma once

#include "platform/shell/notifyicon.h"

#include <QString>

namespace varelune {

// The program's one tray-icon record: filled and added at start-up, deleted
// at exit, modified by every notice.
extern NotifyIconData TrayIconData;

// Shows message with title as a notice on the tray icon (information icon);
// a new notice replaces the one shown. Nothing is shown, and nothing said,
// when the icon is missing.
void ShowTrayBalloon(const QString &message, const QString &title);

}  // namespace varelune
