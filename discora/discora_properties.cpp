// The settable properties of the control, their persistence in the host's
// form data, and the members that compute from a TOC without state.
#include "discora/cddb/discid.h"
#include "discora/cddb/errors.h"
#include "discora/discora.h"
#include "discora/librarystate.h"
#include "discora/outvalue.h"

namespace varelune::discora {

namespace {

// Only ASCII letters, digits and the comma count, so an accented or other non-ASCII letter after
// "@" fails the test.
bool isAddressCharacter(QChar c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
         c == u',';
}

// Keys of the form data, in the order they are read and written.
const QString kAppTitle = QStringLiteral("AppTitle");
const QString kAppVer = QStringLiteral("AppVer");
const QString kCddbIfc = QStringLiteral("CDDBIfc");
const QString kCddbMode = QStringLiteral("CDDBMode");
const QString kCddbServer = QStringLiteral("CDDBServer");
const QString kUserEmail = QStringLiteral("UserEmail");
const QString kCddbFilePath = QStringLiteral("CDDBFilePath");

QString defaultAppName() {
  return QString::fromLatin1(cddb::kLibraryTitle);
}
QString defaultAppVersion() {
  return QString::fromLatin1(cddb::kLibraryVersion);
}
QString defaultServer() {
  return QString::fromLatin1(cddb::kDefaultServer);
}

// A value of the bag in the wanted type; the default when it is missing or
// cannot be read as that type.
QString readText(com::IPropertyBag *bag, const QString &key, const QString &fallback) {
  // The Variant starts as an empty BSTR, the type the bag is asked for; a failed read gives the
  // fallback, not the empty text.
  com::Variant value = com::Variant::bstr({});
  return com::succeeded(bag->Read(key, &value)) ? value.bstrVal() : fallback;
}

std::int32_t readLong(com::IPropertyBag *bag, const QString &key, std::int32_t fallback) {
  com::Variant value = com::Variant::i4(0);
  return com::succeeded(bag->Read(key, &value)) ? value.lVal() : fallback;
}

HRESULT writeText(com::IPropertyBag *bag, const QString &key, const QString &value,
                  const QString &fallback, bool saveAll) {
  // A value equal to its default is skipped unless everything is to be saved; Load then returns
  // that same default for the missing key.
  if (value == fallback && !saveAll) return com::S_OK;
  return bag->Write(key, com::Variant::bstr(value));
}

}  // namespace

bool isAcceptedEmailAddress(const QString &text) {
  // Each "@" is tried in turn. In "a@@b.c" the first fails because another "@" follows it, while
  // the second is followed by "b" with a "." at index 4, so the text is accepted. "x@.com" fails,
  // since "." is no address character.
  for (qsizetype at = text.indexOf(u'@'); at >= 0; at = text.indexOf(u'@', at + 1)) {
    if (at + 1 < text.size() && isAddressCharacter(text.at(at + 1)) &&
        text.indexOf(u'.', at + 2) >= 0) {
      return true;
    }
  }
  return false;
}

HRESULT Discora::put_UseFirstMatch(VariantBool *FirstMatch) {
  if (!FirstMatch) return com::E_POINTER;
  // Any nonzero value counts as true. These three switches call no propertyChanged, so they
  // neither mark the control dirty nor appear in Save.
  useFirstMatch_ = *FirstMatch != 0;
  return com::S_OK;
}

HRESULT Discora::put_AllowSubmission(VariantBool *AllowSubmit) {
  if (!AllowSubmit) return com::E_POINTER;
  allowSubmission_ = *AllowSubmit != 0;
  return com::S_OK;
}

HRESULT Discora::put_QueryLocalDatabase(VariantBool *QueryLocalDatabase) {
  if (!QueryLocalDatabase) return com::E_POINTER;
  queryLocalDatabase_ = *QueryLocalDatabase != 0;
  return com::S_OK;
}

HRESULT Discora::put_PopUpLocTop(std::int32_t *Top) {
  if (!Top) return com::E_POINTER;
  // The pop-up position is library-wide and shared by every instance; it is not persisted and not
  // reported through propertyChanged.
  libraryState().popUpTop = *Top;
  return com::S_OK;
}

HRESULT Discora::put_PopUpLocLeft(std::int32_t *Left) {
  if (!Left) return com::E_POINTER;
  libraryState().popUpLeft = *Left;
  return com::S_OK;
}

HRESULT Discora::get_AppName(Bstr *result) {
  return give(result, appName_);
}
HRESULT Discora::get_AppVersion(Bstr *result) {
  return give(result, appVersion_);
}
HRESULT Discora::get_CDDBServer(Bstr *result) {
  return give(result, cddbServer_);
}
HRESULT Discora::get_EmailAddress(Bstr *result) {
  return give(result, emailAddress_);
}
HRESULT Discora::get_CDDBFilePath(Bstr *result) {
  return give(result, cddbFilePath_);
}

// The interface and the language live in the library state, so setting them on one control changes
// them for all controls.
HRESULT Discora::get_CDDBInterface(uCDDBIfc *result) {
  return give(result, static_cast<uCDDBIfc>(libraryState().currentInterface));
}

HRESULT Discora::get_CDDBMode(uCDDBMode *result) {
  return give(result, static_cast<uCDDBMode>(cddbMode_));
}

HRESULT Discora::get_CDDBLanguage(uCDDBLang *result) {
  return give(result, static_cast<uCDDBLang>(libraryState().currentLanguage));
}

HRESULT Discora::put_AppName(Bstr *strName) {
  if (!strName) return com::E_POINTER;
  appName_ = *strName;
  // The notice comes after the store, so a sink that reads the property back sees the new value.
  propertyChanged(dispid::AppName);
  return com::S_OK;
}

HRESULT Discora::put_AppVersion(Bstr *strVer) {
  if (!strVer) return com::E_POINTER;
  appVersion_ = *strVer;
  propertyChanged(dispid::AppVersion);
  return com::S_OK;
}

HRESULT Discora::put_CDDBServer(Bstr *strServer) {
  if (!strServer) return com::E_POINTER;
  cddbServer_ = *strServer;
  propertyChanged(dispid::CDDBServer);
  return com::S_OK;
}

HRESULT Discora::put_CDDBInterface(uCDDBIfc *eIFC) {
  if (!eIFC) return com::E_POINTER;
  libraryState().currentInterface = *eIFC;
  propertyChanged(dispid::CDDBInterface);
  return com::S_OK;
}

HRESULT Discora::put_CDDBMode(uCDDBMode *eMode) {
  if (!eMode) return com::E_POINTER;
  cddbMode_ = *eMode;
  propertyChanged(dispid::CDDBMode);
  return com::S_OK;
}

HRESULT Discora::put_CDDBLanguage(uCDDBLang *eLang) {
  if (!eLang) return com::E_POINTER;
  libraryState().currentLanguage = *eLang;
  propertyChanged(dispid::CDDBLanguage);
  return com::S_OK;
}

HRESULT Discora::put_EmailAddress(Bstr *strEmail) {
  if (!strEmail) return com::E_POINTER;
  // A text that is no address is ignored without a message.
  if (!isAcceptedEmailAddress(*strEmail)) return com::S_OK;
  emailAddress_ = trimSpaces(*strEmail);
  propertyChanged(dispid::EmailAddress);
  return com::S_OK;
}

HRESULT Discora::put_CDDBFilePath(Bstr *strPath) {
  if (!strPath) return com::E_POINTER;
  cddbFilePath_ = *strPath;
  propertyChanged(dispid::CDDBFilePath);
  return com::S_OK;
}

HRESULT Discora::GetClassID(com::CLSID *clsid) {
  return give(clsid, CLSID_Discora);
}

// InitProperties: a new control placed on a host form.
HRESULT Discora::InitNew() {
  appName_ = defaultAppName();
  appVersion_ = defaultAppVersion();
  // InitNew resets the library-wide interface for every instance, but leaves the language and the
  // pop-up position as they are.
  libraryState().currentInterface = AUTO;
  cddbMode_ = TEST;
  cddbServer_ = defaultServer();
  emailAddress_.clear();
  cddbFilePath_.clear();
  dirty_ = false;
  return com::S_OK;
}

// ReadProperties: values are stored as read; the address test is not made.
HRESULT Discora::Load(com::IPropertyBag *bag) {
  if (!bag) return com::E_POINTER;
  appName_ = readText(bag, kAppTitle, defaultAppName());
  appVersion_ = readText(bag, kAppVer, defaultAppVersion());
  // The interface and mode are stored as read, with no check that they are members of their
  // enumerations.
  libraryState().currentInterface = readLong(bag, kCddbIfc, AUTO);
  cddbMode_ = readLong(bag, kCddbMode, TEST);
  cddbServer_ = readText(bag, kCddbServer, defaultServer());
  emailAddress_ = readText(bag, kUserEmail, {});
  cddbFilePath_ = readText(bag, kCddbFilePath, {});
  dirty_ = false;
  return com::S_OK;
}

// WriteProperties: values equal to their default are left out, except the
// interface and the mode, which are always written.
HRESULT Discora::Save(com::IPropertyBag *bag, bool clearDirty, bool saveAllProperties) {
  if (!bag) return com::E_POINTER;
  // All seven writes are made before any result is looked at, so one failure does not stop the
  // later writes; the first failure in key order is returned.
  const HRESULT results[] = {
      writeText(bag, kAppTitle, appName_, defaultAppName(), saveAllProperties),
      writeText(bag, kAppVer, appVersion_, defaultAppVersion(), saveAllProperties),
      bag->Write(kCddbIfc, com::Variant::i4(libraryState().currentInterface)),
      bag->Write(kCddbMode, com::Variant::i4(cddbMode_)),
      writeText(bag, kCddbServer, cddbServer_, defaultServer(), saveAllProperties),
      writeText(bag, kUserEmail, emailAddress_, {}, saveAllProperties),
      writeText(bag, kCddbFilePath, cddbFilePath_, {}, saveAllProperties),
  };
  for (const HRESULT hr : results) {
    if (com::failed(hr)) return hr;
  }
  // The dirty flag is cleared only when every write succeeded and the caller asked for it.
  if (clearDirty) dirty_ = false;
  return com::S_OK;
}

HRESULT Discora::IsDirty() {
  // S_OK means changed since the last InitNew, Load or clearing Save; S_FALSE means unchanged.
  return dirty_ ? com::S_OK : com::S_FALSE;
}

HRESULT Discora::ErrDesc(std::int32_t ErrNo, Bstr *result) {
  // The description's language is the library-wide one, so it follows the CDDBLanguage most
  // recently set on any control.
  return give(result, cddb::errorDescription(ErrNo, libraryState().currentLanguage));
}

HRESULT Discora::get_CalMediaID(const Bstr &MediaTOC, Bstr *result) {
  // These three members read only their TOC argument, not the last lookup. Any failure is reported
  // as CTL_E_OVERFLOW, and the result is left untouched.
  const Result<QString> id = cddb::calMediaId(MediaTOC);
  if (!id) return com::CTL_E_OVERFLOW;
  return give(result, id.value);
}

HRESULT Discora::get_CalAlbumlength(const Bstr &MediaTOC, std::int32_t *result) {
  const Result<qint32> length = cddb::calAlbumLength(MediaTOC);
  if (!length) return com::CTL_E_OVERFLOW;
  return give(result, length.value);
}

HRESULT Discora::get_CalTracklength(const Bstr &MediaTOC, Bstr *result) {
  const Result<QString> lengths = cddb::calTrackLength(MediaTOC);
  if (!lengths) return com::CTL_E_OVERFLOW;
  return give(result, lengths.value);
}

}  // namespace varelune::discora
