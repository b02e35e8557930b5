#include "common/tray.h"

namespace varelune {

NotifyIconData TrayIconData;

void ShowTrayBalloon(const QString &message, const QString &title) {
  // The owner window and its icon stay as start-up put them; the tip is
  // not marked valid, so the icon keeps its own.
  TrayIconData.cbSize = kNotifyIconDataSize;
  TrayIconData.uID = 1;
  TrayIconData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_INFO;
  TrayIconData.uCallbackMessage = 0x200;
  TrayIconData.dwState = 0;
  TrayIconData.dwStateMask = 0;
  TrayIconData.szInfo = cutToField(message, kInfoBytes);
  TrayIconData.szInfoTitle = cutToField(title, kInfoTitleBytes);
  TrayIconData.dwInfoFlags = NIIF_INFO;
  Shell_NotifyIconA(NIM_MODIFY, TrayIconData);
}

}  // namespace varelune
