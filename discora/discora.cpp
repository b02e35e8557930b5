/*
 * The COM object behind the lookup control: creation, reference counting, interface lookup, type
 * information, its two connection points, a fixed extent and the banner picture. create() adopts a
 * new object, and the constructor gives it usable per-instance defaults. QueryInterface hands out
 * the interface pointers after an AddRef, and Release deletes the object when the count reaches
 * zero. Setters report through propertyChanged, which marks the object dirty and notifies the
 * IPropertyNotifySink connections. settings() packs the current fields and the library-wide
 * language into the cddb client settings that lookups use.
 */
#include "discora/discora.h"

#include <algorithm>

#include "discora/discoratypelib.h"
#include "discora/librarystate.h"

namespace varelune::discora {

com::ComPtr<_Discora> Discora::create() {
  return com::ComPtr<_Discora>::adopt(new Discora);
}

// Initialize: the dialogs, empty collections, the pop-up position of the
// thread back to centred, and the per-instance defaults (so that a host
// that never calls InitNew or Load still has a usable control; the
// library-wide interface is left to InitNew and Load).
Discora::Discora()
    : events_(identity(), DIID_DiscoraEvents),
      propertySinks_(identity(), com::IPropertyNotifySink::iid),
      dialogs_(createDialogs()),
      appName_(QString::fromLatin1(cddb::kLibraryTitle)),
      appVersion_(QString::fromLatin1(cddb::kLibraryVersion)),
      cddbServer_(QString::fromLatin1(cddb::kDefaultServer)) {
  // The pop-up position lives in the library-wide state, so creating any control resets it for
  // every instance, not only this one.
  libraryState().popUpTop = 0;
  libraryState().popUpLeft = 0;
}

// Terminate: the sinks, the dialogs and the collections go with the object.
Discora::~Discora() {
  // Every sink of both points is let go of here, before the connection point members themselves
  // are destroyed.
  events_.disconnectAll();
  propertySinks_.disconnectAll();
}

HRESULT Discora::QueryInterface(const com::IID &iid, void **object) {
  if (!object) return com::E_POINTER;
  *object = nullptr;
  // IUnknown, IDispatch and _Discora all resolve to the _Discora base, the same pointer identity()
  // returns, so every IUnknown request yields one address for this object.
  if (iid == IUnknown::iid || iid == IDispatch::iid || iid == _Discora::iid) {
    *object = static_cast<_Discora *>(this);
  } else if (iid == IConnectionPointContainer::iid) {
    *object = static_cast<IConnectionPointContainer *>(this);
  } else if (iid == IPersistPropertyBag::iid) {
    *object = static_cast<IPersistPropertyBag *>(this);
  } else if (iid == IControlSize::iid) {
    *object = static_cast<IControlSize *>(this);
  } else if (iid == IControlPicture::iid) {
    *object = static_cast<IControlPicture *>(this);
  } else {
    // *object was already set to null above, so a refused interface leaves the caller no pointer.
    return com::E_NOINTERFACE;
  }
  // The reference belongs to the caller, who must Release the returned pointer.
  AddRef();
  return com::S_OK;
}

std::uint32_t Discora::Release() {
  const std::uint32_t left = refs_.release();
  // The count is kept in a local before the delete, so nothing touches the object after it is
  // gone.
  if (left == 0) delete this;
  return left;
}

HRESULT Discora::GetTypeInfoCount(unsigned *count) {
  if (!count) return com::E_POINTER;
  *count = 1;
  return com::S_OK;
}

HRESULT Discora::GetTypeInfo(const com::TypeInfo **info) {
  if (!info) return com::E_POINTER;
  *info = &discoraTypeInfo();
  return com::S_OK;
}

HRESULT Discora::GetIDsOfNames(const QString *names, unsigned count, com::DispId *ids) {
  return com::getIdsOfNames(discoraTypeInfo(), names, count, ids);
}

HRESULT Discora::FindConnectionPoint(const com::IID &iid, com::IConnectionPoint **point) {
  if (!point) return com::E_POINTER;
  *point = nullptr;
  com::ConnectionPoint *found = nullptr;
  // Each point is matched by its own sink IID: DIID_DiscoraEvents for events_ and
  // IPropertyNotifySink for propertySinks_, as set in the constructor.
  if (iid == events_.sinkIid()) {
    found = &events_;
  } else if (iid == propertySinks_.sinkIid()) {
    found = &propertySinks_;
  } else {
    return com::CONNECT_E_NOCONNECTION;
  }
  // The returned point carries a reference for the caller.
  found->AddRef();
  *point = found;
  return com::S_OK;
}

HRESULT Discora::GetExtent(int *width, int *height) {
  if (!width || !height) return com::E_POINTER;
  *width = kBannerWidth;
  *height = kBannerHeight;
  return com::S_OK;
}

// Resize: whatever the host asks, the control stays as large as its banner.
HRESULT Discora::SetExtent(int, int) {
  return com::S_OK;
}

HRESULT Discora::DrawPicture(std::uint32_t *pixels, int width, int height) {
  if (!pixels) return com::E_POINTER;
  // Only a buffer of exactly the banner's extent is drawn into; any other size is refused before a
  // pixel is written.
  if (width != kBannerWidth || height != kBannerHeight) return com::E_INVALIDARG;
  const std::vector<std::uint32_t> &banner = bannerPixels();
  std::copy(banner.begin(), banner.end(), pixels);
  return com::S_OK;
}

void Discora::fireProtocolError(std::int32_t number, const QString &message) {
  // The event receives the number as a 4-byte integer first, then the message as a BSTR.
  com::fireEvent(events_, dispid::ProtocolError,
                 {com::Variant::i4(number), com::Variant::bstr(message)});
}

void Discora::propertyChanged(com::DispId property) {
  // dirty_ is set before the sinks are told, so a sink that calls IsDirty during the notice
  // already gets S_OK.
  dirty_ = true;
  com::notifyPropertyChanged(propertySinks_, property);
}

cddb::ClientSettings Discora::settings() const {
  cddb::ClientSettings s;
  s.server = cddbServer_;
  s.emailAddress = emailAddress_;
  s.appName = appName_;
  s.appVersion = appVersion_;
  s.mode = cddbMode_;
  // The language comes from the library-wide state and is shared by every instance; the other
  // values belong to this control.
  s.language = libraryState().currentLanguage;
  s.useFirstMatch = useFirstMatch_;
  s.allowSubmission = allowSubmission_;
  s.queryLocalDatabase = queryLocalDatabase_;
  s.localFolder = cddbFilePath_;
  return s;
}

}  // namespace varelune::discora
