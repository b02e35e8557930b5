#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "discora/banner.h"
#include "discora/cddb/lookupresult.h"
#include "discora/cddb/textparts.h"
#include "discora/dialogs.h"
#include "discora/idiscora.h"
#include "platform/com/connectionpoint.h"
#include "platform/com/controlsize.h"
#include "platform/com/propertybag.h"

namespace varelune::discora {

// The lookup control. A host creates it (class factory or create()), then
// calls InitNew or Load of IPersistPropertyBag, connects to its events and
// drives it through _Discora, early or late bound.
class Discora final : public _Discora,
                      public com::IConnectionPointContainer,
                      public com::IPersistPropertyBag,
                      public com::IControlSize,
                      public com::IControlPicture {
 public:
  static com::ComPtr<_Discora> create();

  // IUnknown
  HRESULT QueryInterface(const com::IID &iid, void **object) override;
  std::uint32_t AddRef() override { return refs_.add(); }
  std::uint32_t Release() override;

  // IDispatch
  HRESULT GetTypeInfoCount(unsigned *count) override;
  HRESULT GetTypeInfo(const com::TypeInfo **info) override;
  HRESULT GetIDsOfNames(const QString *names, unsigned count, com::DispId *ids) override;
  HRESULT Invoke(com::DispId member, com::InvokeFlags flags, com::DispParams *params,
                 com::Variant *result, com::ExcepInfo *excepInfo, unsigned *argErr) override;

  // _Discora: the lookup results
  HRESULT get_GetMediaID(Bstr *result) override;
  HRESULT get_GetArtistName(Bstr *result) override;
  HRESULT get_GetAlbumName(Bstr *result) override;
  HRESULT get_GetAlbumCategory(Bstr *result) override;
  HRESULT get_GetAlbumGenre(Bstr *result) override;
  HRESULT get_GetAlbumLength(std::int32_t *result) override;
  HRESULT get_GetAlbumTracks(std::int32_t *result) override;
  HRESULT get_GetAlbumNotes(Bstr *result) override;
  HRESULT get_GetAlbumYear(Bstr *result) override;
  HRESULT get_GetAlbumRevision(Bstr *result) override;
  HRESULT get_GetTrackName(std::int16_t *idx, Bstr *result) override;
  HRESULT get_GetTrackTime(std::int16_t *idx, std::int16_t *result) override;
  HRESULT get_GetTrackNotes(std::int16_t *idx, Bstr *result) override;
  HRESULT get_GetCdText(Bstr *result) override;
  HRESULT get_GetServer(std::int16_t *idx, Bstr *result) override;
  // _Discora: disc id arithmetic
  HRESULT get_CalMediaID(const Bstr &MediaTOC, Bstr *result) override;
  HRESULT get_CalAlbumlength(const Bstr &MediaTOC, std::int32_t *result) override;
  HRESULT get_CalTracklength(const Bstr &MediaTOC, Bstr *result) override;
  // _Discora: settings
  HRESULT put_UseFirstMatch(VariantBool *FirstMatch) override;
  HRESULT put_AllowSubmission(VariantBool *AllowSubmit) override;
  HRESULT put_QueryLocalDatabase(VariantBool *QueryLocalDatabase) override;
  HRESULT put_PopUpLocTop(std::int32_t *Top) override;
  HRESULT put_PopUpLocLeft(std::int32_t *Left) override;
  HRESULT get_AppName(Bstr *result) override;
  HRESULT put_AppName(Bstr *strName) override;
  HRESULT get_AppVersion(Bstr *result) override;
  HRESULT put_AppVersion(Bstr *strVer) override;
  HRESULT get_CDDBServer(Bstr *result) override;
  HRESULT put_CDDBServer(Bstr *strServer) override;
  HRESULT get_CDDBInterface(uCDDBIfc *result) override;
  HRESULT put_CDDBInterface(uCDDBIfc *eIFC) override;
  HRESULT get_CDDBMode(uCDDBMode *result) override;
  HRESULT put_CDDBMode(uCDDBMode *eMode) override;
  HRESULT get_CDDBLanguage(uCDDBLang *result) override;
  HRESULT put_CDDBLanguage(uCDDBLang *eLang) override;
  HRESULT get_EmailAddress(Bstr *result) override;
  HRESULT put_EmailAddress(Bstr *strEmail) override;
  HRESULT get_CDDBFilePath(Bstr *result) override;
  HRESULT put_CDDBFilePath(Bstr *strPath) override;
  // _Discora: methods
  HRESULT SecondsToTimeString(std::int16_t *Seconds, Bstr *result) override;
  HRESULT GetCdRoms(Bstr *result) override;
  HRESULT GetServerSites(std::int16_t *result) override;
  HRESULT GetMediaInfo(const Bstr &DriveLetter, Bstr *result) override;
  HRESULT GetMediaTOC(const Bstr &DriveLetter, Bstr *result) override;
  HRESULT LookupMediaByToc(const Bstr &MediaTOC, uCDDBMatchCode *result) override;
  HRESULT ReviseMediaEntry(const Bstr &MediaTOC, uCDDBMatchCode *result) override;
  HRESULT ErrDesc(std::int32_t ErrNo, Bstr *result) override;

  // IConnectionPointContainer: the events (DIID_DiscoraEvents) and the
  // property-change notices (IPropertyNotifySink).
  HRESULT FindConnectionPoint(const com::IID &iid, com::IConnectionPoint **point) override;

  // IPersistPropertyBag
  HRESULT GetClassID(com::CLSID *clsid) override;
  HRESULT InitNew() override;
  HRESULT Load(com::IPropertyBag *bag) override;
  HRESULT Save(com::IPropertyBag *bag, bool clearDirty, bool saveAllProperties) override;
  HRESULT IsDirty() override;

  // IControlSize
  HRESULT GetExtent(int *width, int *height) override;
  HRESULT SetExtent(int width, int height) override;

  // IControlPicture: Image1, the banner; the control's extent is its size.
  HRESULT DrawPicture(std::uint32_t *pixels, int width, int height) override;

  // Raises ProtocolError on every connected sink.
  void fireProtocolError(std::int32_t number, const QString &message);
  DiscoraDialogs &dialogs() { return *dialogs_; }

 private:
  Discora();
  ~Discora();
  IUnknown &identity() { return static_cast<_Discora &>(*this); }
  cddb::ClientSettings settings() const;
  // A setter's notice to the host: the property changed, the form data is
  // out of date.
  void propertyChanged(com::DispId property);
  HRESULT invokeMember(com::PreparedCall &call, com::Variant *result);
  HRESULT invokeProperty(com::PreparedCall &call, com::Variant *result);
  HRESULT invokeMethod(com::PreparedCall &call, com::Variant *result);
  uCDDBMatchCode lookup(const QString &mediaToc);
  uCDDBMatchCode revise(const QString &mediaToc);

  com::RefCount refs_;
  com::ObjectCounter counted_;
  com::ConnectionPoint events_;
  com::ConnectionPoint propertySinks_;
  std::unique_ptr<DiscoraDialogs> dialogs_;
  bool dirty_ = false;
  // A server list, lookup or revision is running (events are pumped then).
  bool networkBusy_ = false;

  QStringList serverSites_;
  cddb::LookupResult result_;
  QString appName_;
  QString appVersion_;
  std::int32_t cddbMode_ = TEST;
  QString cddbServer_;
  QString emailAddress_;
  QString cddbFilePath_;
  QString queryArgs_;
  bool useFirstMatch_ = true;
  bool allowSubmission_ = true;
  bool queryLocalDatabase_ = false;
  QString lookupToc_;
  QString cdText_;
};

// The e-mail address test of the EmailAddress setter: an "@" followed by a
// letter, digit or comma, and a "." somewhere after that character.
bool isAcceptedEmailAddress(const QString &text);
using cddb::trimSpaces;

}  // namespace varelune::discora
