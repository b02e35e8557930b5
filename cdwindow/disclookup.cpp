/*
 * Drives the disc lookup control through late-bound dispatch calls and runs the two lookup
 * buttons' flows. LookupControl holds the dispatch pointer and a shared EventLink whose sink
 * collects ProtocolError events; takeErrors drains them, so lookUpDisc can tell a lookup that
 * failed from one that found nothing. Each getter gives 0 or an empty text when the control is
 * absent or its call fails. lookUpDisc applies the settings, checks for server sites, reads the
 * TOC and looks it up, then uses AskedDisc to confirm that the same disc and list are still there
 * before it renames items and fills the tag fields.
 */
#include "cdwindow/disclookup.h"

#include <utility>

#include "cdwindow/tracknames.h"
#include "platform/com/controlsize.h"
#include "platform/com/create.h"
#include "platform/com/dispatchcall.h"
#include "platform/com/propertybag.h"
#include "platform/com/sinks.h"

namespace varelune::cdwindow {

using com::Variant;

namespace {

// Index 0 of setInterfaceByName's names, written into the form data at creation.
constexpr std::int32_t kInterfaceAuto = 0;
// Written both into the form data and again by applySettings before each lookup.
constexpr std::int32_t kModeSubmit = 1;

}  // namespace

// The sink connected to the control's events, shared by the copies of one
// LookupControl and disconnected with the last of them.
struct LookupControl::EventLink {
  // Kept so that the destructor can disconnect from the same control the sink was connected to.
  com::ComPtr<com::IDispatch> control;
  com::ComPtr<com::DispatchSink> sink;
  // 0 means the sink is not connected, so the destructor does not disconnect.
  std::uint32_t cookie = 0;
  // Appended to by the sink and emptied by takeErrors.
  std::vector<LookupError> errors;

  ~EventLink() {
    if (cookie) com::disconnectSink(control.get(), lookupid::Events, cookie);
  }
};

// A null control leaves events_ empty, so takeErrors then returns nothing. The sink's lambda
// captures a raw EventLink pointer rather than the shared pointer, so the sink the link owns does
// not keep the link alive.
LookupControl::LookupControl(com::ComPtr<com::IDispatch> control) : control_(std::move(control)) {
  if (!control_) return;
  events_ = std::make_shared<EventLink>();
  events_->control = control_;
  EventLink *link = events_.get();
  events_->sink = com::DispatchSink::create(
      lookupid::Events, [link](com::DispId id, const std::vector<com::Variant> &args) {
        // Only events with exactly two arguments are kept: the number first, then the message.
        if (id == lookupid::ProtocolError && args.size() == 2)
          link->errors.push_back({args[0].lVal(), args[1].bstrVal()});
      });
  events_->cookie = com::connectSink(control_.get(), lookupid::Events, events_->sink.get());
}

std::vector<LookupError> LookupControl::takeErrors() {
  if (!events_) return {};
  // The collected errors are handed out and replaced by an empty list, so each error is returned
  // once.
  return std::exchange(events_->errors, {});
}

// On failure, why gets the HRESULT as eight hex digits followed by the library's last error text,
// and the returned control is invalid.
LookupControl LookupControl::create(QString *why) {
  com::HRESULT hr = com::S_OK;
  com::ComPtr<com::IDispatch> control =
      com::createByProgId<com::IDispatch>(QLatin1String(kLookupProgId), &hr);
  if (!control) {
    if (why)
      *why = QStringLiteral("0x%1 %2")
                 .arg(static_cast<std::uint32_t>(hr), 8, 16, QLatin1Char('0'))
                 .arg(com::lastLibraryError());
    return LookupControl();
  }
  // The form data of the window: the control as placed at design time.
  if (com::ComPtr<com::IPersistPropertyBag> persist = control.as<com::IPersistPropertyBag>()) {
    com::ComPtr<com::PropertyBag> formData = com::PropertyBag::create();
    formData->Write(QStringLiteral("CDDBIfc"), Variant::i4(kInterfaceAuto));
    formData->Write(QStringLiteral("CDDBMode"), Variant::i4(kModeSubmit));
    persist->Load(formData.get());
  }
  return LookupControl(std::move(control));
}

void LookupControl::setInterfaceByName(const QString &name) {
  static const char *const kNames[] = {"AUTO", "SPTI", "ASPI", "MCI"};
  // The matching name's index is the value written; the comparison is exact, and nothing is
  // written without a control.
  for (std::int32_t value = 0; value < 4; ++value)
    if (name == QLatin1String(kNames[value]) && control_)
      com::putProperty(control_.get(), lookupid::CDDBInterface, Variant::i4(value));
}

void LookupControl::applySettings(const LookupSettings &s) {
  if (!control_) return;
  com::IDispatch *c = control_.get();
  com::putProperty(c, lookupid::CDDBServer, Variant::bstr(s.server));
  com::putProperty(c, lookupid::EmailAddress, Variant::bstr(s.email));
  com::putProperty(c, lookupid::CDDBInterface,
                   Variant::i2(static_cast<std::int16_t>(s.interfaceIndex)));
  com::putProperty(c, lookupid::CDDBMode, Variant::i4(kModeSubmit));
  com::putProperty(c, lookupid::AllowSubmission, Variant::boolean(true));
  // The inverse of chooseMatch: with the box unticked the control takes its first match without
  // asking.
  com::putProperty(c, lookupid::UseFirstMatch, Variant::boolean(!s.chooseMatch));
}

ControlPicture LookupControl::picture() const {
  ControlPicture picture;
  if (!control_) return picture;
  com::ComPtr<com::IControlSize> size = control_.as<com::IControlSize>();
  com::ComPtr<com::IControlPicture> drawing = control_.as<com::IControlPicture>();
  int width = 0, height = 0;
  // The picture stays empty unless both interfaces are there, the extent call succeeds and each
  // side lies in 1..4096; the pixel buffer is sized width times height before drawing.
  if (!size || !drawing || size->GetExtent(&width, &height) != com::S_OK || width <= 0 ||
      height <= 0 || width > 4096 || height > 4096)
    return picture;
  std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
  if (drawing->DrawPicture(pixels.data(), width, height) != com::S_OK) return picture;
  picture.width = width;
  picture.height = height;
  picture.pixels = std::move(pixels);
  return picture;
}

std::int16_t LookupControl::GetServerSites() {
  if (!control_) return 0;
  const com::CallResult r = com::callMethod(control_.get(), lookupid::GetServerSites);
  return r.ok() ? r.value.value().iVal() : 0;
}

QString LookupControl::GetServer(std::int16_t idx) {
  if (!control_) return {};
  // The index goes by reference as a 2-byte integer.
  const com::CallResult r =
      com::getProperty(control_.get(), lookupid::GetServer, {Variant::refI2(&idx)});
  return r.ok() ? r.value.value().bstrVal() : QString();
}

QString LookupControl::GetMediaTOC(const QString &driveLetter) {
  if (!control_) return {};
  const com::CallResult r =
      com::callMethod(control_.get(), lookupid::GetMediaTOC, {Variant::bstr(driveLetter)});
  return r.ok() ? r.value.value().bstrVal() : QString();
}

std::int32_t LookupControl::LookupMediaByToc(const QString &toc) {
  if (!control_) return 0;
  const com::CallResult r =
      com::callMethod(control_.get(), lookupid::LookupMediaByToc, {Variant::bstr(toc)});
  return r.ok() ? r.value.value().lVal() : 0;
}

QString LookupControl::GetTrackName(std::int16_t idx) {
  if (!control_) return {};
  const com::CallResult r =
      com::getProperty(control_.get(), lookupid::GetTrackName, {Variant::refI2(&idx)});
  return r.ok() ? r.value.value().bstrVal() : QString();
}

// Shared by the four album getters; an empty text on failure.
QString LookupControl::text(com::DispId id) {
  if (!control_) return {};
  const com::CallResult r = com::getProperty(control_.get(), id);
  return r.ok() ? r.value.value().bstrVal() : QString();
}

QString LookupControl::GetAlbumName() {
  return text(lookupid::GetAlbumName);
}
QString LookupControl::GetArtistName() {
  return text(lookupid::GetArtistName);
}
QString LookupControl::GetAlbumCategory() {
  return text(lookupid::GetAlbumCategory);
}
QString LookupControl::GetAlbumYear() {
  return text(lookupid::GetAlbumYear);
}

std::int32_t LookupControl::GetAlbumTracks() {
  if (!control_) return 0;
  const com::CallResult r = com::getProperty(control_.get(), lookupid::GetAlbumTracks);
  return r.ok() ? r.value.value().lVal() : 0;
}

QString lookupMissingNotice() {
  return QString::fromUtf8(
      "Varelune 2005 無法載入光碟查詢元件 DiscoraLib.Discora，請確定元件已經註冊！");
}

QString notConnectedNotice() {
  return QString::fromUtf8("您尚未連線到網際網路，請確定一下您的網路連線是否正常！");
}

QString noAlbumNotice() {
  return QString::fromUtf8("線上並無查到此專輯的任何資料！");
}

QString namesUpdatedNotice() {
  return QString::fromUtf8("資料更新完成，您可以檢查看看已經更新的曲目名稱！");
}

QString lookupFailedNotice(const QString &why) {
  QString notice = QString::fromUtf8("線上專輯搜尋失敗，請稍後再試一次！");
  // The reason is appended in brackets only when it is not empty.
  if (!why.isEmpty()) notice += QString::fromUtf8("（") + why + QString::fromUtf8("）");
  return notice;
}

QString discChangedNotice() {
  return lookupFailedNotice(QString::fromUtf8("搜尋期間光碟已被更換或取出"));
}

// An empty result always comes with a notice: no control, or no server sites.
QString chooseServer(LookupControl &control, const LookupSettings &settings,
                     LookupObserver &observer) {
  if (!control.valid()) {
    observer.notice(lookupMissingNotice());
    return {};
  }
  control.applySettings(settings);
  if (control.GetServerSites() == 0) {
    observer.notice(notConnectedNotice());
    return {};
  }
  // Index 0 lies outside the site list: the control lets the user choose.
  return control.GetServer(0);
}

namespace {

// The disc of a lookup as it was asked about: the list the user saw and
// the TOC the control read.
class AskedDisc {
 public:
  // The list generation is taken at construction, so lookUpDisc builds this before any control
  // call that could let events run.
  explicit AskedDisc(LookupObserver &observer)
      : observer_(observer), generation_(observer.trackListGeneration()) {}
  const QString &readToc(LookupControl &control, const QString &driveLetter) {
    // The drive letter is remembered so that stillInTheDrive reads the TOC of the same drive
    // again.
    driveLetter_ = driveLetter;
    toc_ = control.GetMediaTOC(driveLetter);
    return toc_;
  }
  bool listUnchanged() const { return observer_.trackListGeneration() == generation_; }
  // The drive timer runs while the control waits and shows its dialogs, but
  // the tray may have been opened, or another disc put in, between two ticks.
  bool stillInTheDrive(LookupControl &control) const {
    // All three must hold: the same list, a closed tray and an identical TOC on the second read.
    return listUnchanged() && !observer_.trayOpen() && control.GetMediaTOC(driveLetter_) == toc_;
  }

 private:
  LookupObserver &observer_;
  std::uint64_t generation_;
  QString driveLetter_;
  QString toc_;
};

// The renaming, each item by its own track's title: false when the list
// changed under it.
bool nameTracks(LookupControl &control, const AskedDisc &disc, LookupObserver &observer) {
  // Positions are 1-based; the title is asked for by the item's 0-based disc track plus one. The
  // list is checked after each fetch and before each write, since events run meanwhile, and once
  // more after the last pump.
  for (int i = 1; i <= observer.trackCount(); ++i) {
    const QString title =
        control.GetTrackName(static_cast<std::int16_t>(observer.discTrack(i) + 1));
    if (!disc.listUnchanged()) return false;
    observer.setTrackText(i, lookedUpItemText(title, observer.trackText(i)));
    observer.pumpMessages();
  }
  return disc.listUnchanged();
}

}  // namespace

void lookUpDisc(LookupControl &control, const LookupSettings &settings, const QString &driveLetter,
                LookupObserver &observer) {
  if (!control.valid()) {
    observer.notice(lookupMissingNotice());
    return;
  }
  AskedDisc disc(observer);
  control.applySettings(settings);
  if (control.GetServerSites() == 0) {
    observer.notice(notConnectedNotice());
    return;
  }
  const QString toc = disc.readToc(control, driveLetter);
  // Clears errors from earlier calls, so only the lookup's own events count below.
  control.takeErrors();
  const std::int32_t match = control.LookupMediaByToc(toc);
  const std::vector<LookupError> errors = control.takeErrors();
  // A zero match with no errors is not a failure: it goes on to the disc check and then to the
  // no-album notice, with the tag fields still filled.
  if (match == 0 && !errors.empty()) {
    // Nothing was looked up: the names and tags stay as they are.
    observer.notice(lookupFailedNotice(errors.front().message));
    return;
  }
  // Names and tags of another disc would be wrong for this one, and a rip
  // would write them into its files.
  if (!disc.stillInTheDrive(control) || (match != 0 && !nameTracks(control, disc, observer))) {
    observer.notice(discChangedNotice());
    return;
  }
  observer.notice(match != 0 ? namesUpdatedNotice() : noAlbumNotice());
  // The category goes into the first field, the album name into the third, and the comment states
  // the album's track count.
  observer.setTagFields(control.GetAlbumCategory(), control.GetArtistName(), control.GetAlbumName(),
                        control.GetAlbumYear(),
                        QString::fromUtf8("本專輯共有 ") +
                            QString::number(control.GetAlbumTracks()) +
                            QString::fromUtf8(" 首歌曲"));
}

}  // namespace varelune::cdwindow
