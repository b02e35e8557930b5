#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"

namespace varelune::cdwindow {

// The lookup control FREEDB as the window calls it: late bound, by the
// dispatch ids of its interface _Discora.
namespace lookupid {
constexpr com::DispId CDDBServer = 0x68030005;
constexpr com::DispId EmailAddress = 0x68030001;
constexpr com::DispId CDDBInterface = 0x68030004;
constexpr com::DispId CDDBMode = 0x68030003;
constexpr com::DispId AllowSubmission = 0x6803000b;
constexpr com::DispId UseFirstMatch = 0x6803000c;
constexpr com::DispId GetServerSites = 0x60030021;
constexpr com::DispId GetServer = 0x68030010;
constexpr com::DispId GetMediaTOC = 0x60030023;
constexpr com::DispId LookupMediaByToc = 0x60030024;
constexpr com::DispId GetTrackName = 0x68030014;
constexpr com::DispId GetAlbumName = 0x6803001c;
constexpr com::DispId GetArtistName = 0x6803001d;
constexpr com::DispId GetAlbumCategory = 0x6803001b;
constexpr com::DispId GetAlbumYear = 0x68030016;
constexpr com::DispId GetAlbumTracks = 0x68030018;
// The control's event interface and its one event.
constexpr com::IID Events =
    com::makeGuid(0x5a6bce95, 0x9a65, 0x41e1, 0xaa, 0xab, 0xbd, 0x85, 0x50, 0x6b, 0xfc, 0xf8);
constexpr com::DispId ProtocolError = 1;
}  // namespace lookupid

inline constexpr const char *kLookupProgId = "DiscoraLib.Discora";

// A ProtocolError event of the control.
struct LookupError {
  std::int32_t number = 0;
  QString message;
};

// The settings boxes below the window's visible area.
struct LookupSettings {
  QString server;           // txtServer
  QString email;            // txtEmail
  int interfaceIndex = 0;   // lstInterfaces position
  bool chooseMatch = true;  // chkFuzzy ticked
};

// What the control shows on the window: its picture at its own extent,
// 32-bit ARGB pixels row by row; empty when it shows nothing.
struct ControlPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

class LookupControl {
 public:
  // Created by ProgID from the registration store, its stored properties
  // loaded from the window's form data (interface AUTO, mode SUBMIT). On
  // failure the control is not there and why says what went wrong.
  static LookupControl create(QString *why = nullptr);
  explicit LookupControl(com::ComPtr<com::IDispatch> control = {});

  bool valid() const { return static_cast<bool>(control_); }
  com::IDispatch *dispatch() const { return control_.get(); }

  // lstInterfaces_Click: by the entry's text; any other text changes nothing.
  void setInterfaceByName(const QString &name);
  // The settings both buttons put before they call, in their order.
  void applySettings(const LookupSettings &settings);
  // The control's site on the window: its size and picture.
  ControlPicture picture() const;

  std::int16_t GetServerSites();
  QString GetServer(std::int16_t idx);
  QString GetMediaTOC(const QString &driveLetter);
  std::int32_t LookupMediaByToc(const QString &toc);
  QString GetTrackName(std::int16_t idx);
  QString GetAlbumName();
  QString GetArtistName();
  QString GetAlbumCategory();
  QString GetAlbumYear();
  std::int32_t GetAlbumTracks();

  // The ProtocolError events since the last call; the window listens to
  // them to tell a lookup that failed from one that found nothing.
  std::vector<LookupError> takeErrors();

 private:
  struct EventLink;
  QString text(com::DispId id);
  com::ComPtr<com::IDispatch> control_;
  std::shared_ptr<EventLink> events_;
};

// The notice of a control that is not registered or does not load.
QString lookupMissingNotice();
QString notConnectedNotice();  // "您尚未連線到網際網路..."
QString noAlbumNotice();       // "線上並無查到此專輯的任何資料！"
QString namesUpdatedNotice();  // "資料更新完成..."
// A lookup that failed (the server's answer broken, none within the bound):
// the notice with the control's own words.
QString lookupFailedNotice(const QString &why);
// A lookup whose disc was changed or taken out before its answer came.
QString discChangedNotice();

// The track list and the tag boxes as the lookup fills them.
class LookupObserver {
 public:
  virtual ~LookupObserver() = default;
  virtual void notice(const QString &message) = 0;
  virtual void pumpMessages() = 0;
  // Changes whenever the track list is emptied or read again: an answer
  // for the list that was asked about fits no other.
  virtual std::uint64_t trackListGeneration() = 0;
  // The chosen drive's tray is open: no disc to name.
  virtual bool trayOpen() = 0;
  virtual int trackCount() = 0;
  virtual QString trackText(int position) = 0;  // 1-based
  // The 0-based number on the disc of the item at position: a data track
  // has no item, but the entry names it.
  virtual int discTrack(int position) = 0;
  virtual void setTrackText(int position, const QString &text) = 0;
  virtual void setTagFields(const QString &title, const QString &artist, const QString &album,
                            const QString &year, const QString &comment) = 0;
};

// CmdLoadServers_Click: the host of the chosen site, or an empty text (the
// notice shown, the box to stay as it is).
QString chooseServer(LookupControl &control, const LookupSettings &settings,
                     LookupObserver &observer);
// CmdFreeDB_Click after the player stopped and the list was found not empty.
void lookUpDisc(LookupControl &control, const LookupSettings &settings, const QString &driveLetter,
                LookupObserver &observer);

}  // namespace varelune::cdwindow
