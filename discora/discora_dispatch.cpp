// Late binding: Invoke resolves the call against the type library, coerces
// the arguments and calls the member of the dual interface.
#include "discora/discora.h"
#include "discora/discoratypelib.h"

namespace varelune::discora {

namespace {

using com::Variant;

com::Variant text(const QString &value) {
  return Variant::bstr(value);
}

// The getter writes into a local Bstr, and *result is assigned only on success. On failure the
// Variant keeps its earlier value, and the getter's HRESULT is passed back unchanged.
template <class Getter>
HRESULT getText(Getter get, Variant *result) {
  Bstr value;
  const HRESULT hr = get(&value);
  if (com::succeeded(hr)) *result = text(value);
  return hr;
}

template <class Getter>
HRESULT getLong(Getter get, Variant *result) {
  std::int32_t value = 0;
  const HRESULT hr = get(&value);
  if (com::succeeded(hr)) *result = Variant::i4(value);
  return hr;
}

// Enumeration values reach the late-bound caller as 4-byte integers, just like getLong's results.
template <class Enum, class Getter>
HRESULT getEnum(Getter get, Variant *result) {
  Enum value{};
  const HRESULT hr = get(&value);
  if (com::succeeded(hr)) *result = Variant::i4(value);
  return hr;
}

}  // namespace

HRESULT Discora::Invoke(com::DispId member, com::InvokeFlags flags, com::DispParams *params,
                        com::Variant *result, com::ExcepInfo *excepInfo, unsigned *argErr) {
  // The object stays alive for the whole call, also when an event handler
  // lets go of it.
  com::ComPtr<_Discora> keepAlive = com::ComPtr<_Discora>::share(this);
  return com::invokeFromTable(
      discoraTypeInfo(), member, flags, params, result, excepInfo, argErr,
      [this](com::PreparedCall &call, Variant *value) { return invokeMember(call, value); });
}

HRESULT Discora::invokeMember(com::PreparedCall &call, Variant *result) {
  // Every member whose kind is not Method, get and put properties alike, goes to invokeProperty.
  return call.member->kind == com::MemberKind::Method ? invokeMethod(call, result)
                                                      : invokeProperty(call, result);
}

HRESULT Discora::invokeProperty(com::PreparedCall &call, Variant *result) {
  auto &args = call.args;
  // The first argument is read in all four forms up front, and each case uses only the form its
  // member takes. With no arguments they are 0, an empty text, 0 and false.
  std::int16_t index = args.empty() ? 0 : args[0].iVal();
  Bstr textArg = args.empty() ? Bstr() : args[0].bstrVal();
  std::int32_t longArg = args.empty() ? 0 : args[0].lVal();
  // Any true boolVal is turned into VARIANT_TRUE, so the setters always receive one of the two
  // canonical values.
  VariantBool boolArg = !args.empty() && args[0].boolVal() ? com::VARIANT_TRUE : com::VARIANT_FALSE;
  // The helpers wrap a member-function pointer: asText and asLong pass only the out value, indexed
  // also passes the index, and onToc also passes the text argument.
  auto asText = [&](auto member) {
    return getText([&](Bstr *v) { return (this->*member)(v); }, result);
  };
  auto asLong = [&](auto member) {
    return getLong([&](std::int32_t *v) { return (this->*member)(v); }, result);
  };
  auto indexed = [&](auto member) {
    return getText([&](Bstr *v) { return (this->*member)(&index, v); }, result);
  };
  auto onToc = [&](auto member) {
    return getText([&](Bstr *v) { return (this->*member)(textArg, v); }, result);
  };

  switch (call.member->id) {
    case dispid::GetMediaID:
      return asText(&Discora::get_GetMediaID);
    case dispid::GetArtistName:
      return asText(&Discora::get_GetArtistName);
    case dispid::GetAlbumName:
      return asText(&Discora::get_GetAlbumName);
    case dispid::GetAlbumCategory:
      return asText(&Discora::get_GetAlbumCategory);
    case dispid::GetAlbumGenre:
      return asText(&Discora::get_GetAlbumGenre);
    case dispid::GetAlbumLength:
      return asLong(&Discora::get_GetAlbumLength);
    case dispid::GetAlbumTracks:
      return asLong(&Discora::get_GetAlbumTracks);
    case dispid::GetAlbumNotes:
      return asText(&Discora::get_GetAlbumNotes);
    case dispid::GetAlbumYear:
      return asText(&Discora::get_GetAlbumYear);
    case dispid::GetAlbumRevision:
      return asText(&Discora::get_GetAlbumRevision);
    case dispid::GetTrackName:
      return indexed(&Discora::get_GetTrackName);
    case dispid::GetTrackNotes:
      return indexed(&Discora::get_GetTrackNotes);
    case dispid::GetServer:
      return indexed(&Discora::get_GetServer);
    case dispid::GetCdText:
      return asText(&Discora::get_GetCdText);
    // The track time is 16-bit, so it goes out as I2 rather than I4, and the getter's overflow
    // HRESULT is returned as is.
    case dispid::GetTrackTime: {
      std::int16_t seconds = 0;
      const HRESULT hr = get_GetTrackTime(&index, &seconds);
      if (com::succeeded(hr)) *result = Variant::i2(seconds);
      return hr;
    }
    case dispid::CalMediaID:
      return onToc(&Discora::get_CalMediaID);
    case dispid::CalTracklength:
      return onToc(&Discora::get_CalTracklength);
    case dispid::CalAlbumlength:
      // The album length takes the TOC text and returns a long, so neither onToc nor asLong fits
      // this case.
      return getLong([&](std::int32_t *v) { return get_CalAlbumlength(textArg, v); }, result);
    case dispid::UseFirstMatch:
      return put_UseFirstMatch(&boolArg);
    case dispid::AllowSubmission:
      return put_AllowSubmission(&boolArg);
    case dispid::QueryLocalDatabase:
      return put_QueryLocalDatabase(&boolArg);
    case dispid::PopUpLocTop:
      return put_PopUpLocTop(&longArg);
    case dispid::PopUpLocLeft:
      return put_PopUpLocLeft(&longArg);
    case dispid::AppName:
      // Read-write properties choose by call.isPut; a put passes the first argument's text to the
      // setter.
      return call.isPut ? put_AppName(&textArg) : asText(&Discora::get_AppName);
    case dispid::AppVersion:
      return call.isPut ? put_AppVersion(&textArg) : asText(&Discora::get_AppVersion);
    case dispid::CDDBServer:
      return call.isPut ? put_CDDBServer(&textArg) : asText(&Discora::get_CDDBServer);
    case dispid::EmailAddress:
      return call.isPut ? put_EmailAddress(&textArg) : asText(&Discora::get_EmailAddress);
    case dispid::CDDBFilePath:
      return call.isPut ? put_CDDBFilePath(&textArg) : asText(&Discora::get_CDDBFilePath);
    case dispid::CDDBInterface: {
      // The cast from longArg happens before the branch, but only the put path uses the value.
      auto value = static_cast<uCDDBIfc>(longArg);
      return call.isPut
                 ? put_CDDBInterface(&value)
                 : getEnum<uCDDBIfc>([&](uCDDBIfc *v) { return get_CDDBInterface(v); }, result);
    }
    case dispid::CDDBMode: {
      auto value = static_cast<uCDDBMode>(longArg);
      return call.isPut ? put_CDDBMode(&value)
                        : getEnum<uCDDBMode>([&](uCDDBMode *v) { return get_CDDBMode(v); }, result);
    }
    case dispid::CDDBLanguage: {
      auto value = static_cast<uCDDBLang>(longArg);
      return call.isPut
                 ? put_CDDBLanguage(&value)
                 : getEnum<uCDDBLang>([&](uCDDBLang *v) { return get_CDDBLanguage(v); }, result);
    }
    // A dispid without a case here is refused, whatever the type library lists for it.
    default:
      return com::DISP_E_MEMBERNOTFOUND;
  }
}

HRESULT Discora::invokeMethod(com::PreparedCall &call, Variant *result) {
  auto &args = call.args;
  // Every method that takes a text takes it as its first argument, so one textArg serves
  // GetMediaInfo, GetMediaTOC, LookupMediaByToc and ReviseMediaEntry.
  const Bstr textArg = args.empty() ? Bstr() : args[0].bstrVal();
  auto onText = [&](auto member) {
    return getText([&](Bstr *v) { return (this->*member)(textArg, v); }, result);
  };
  // The match code goes out as an I4 through getEnum.
  auto matchOf = [&](auto member) {
    return getEnum<uCDDBMatchCode>([&](uCDDBMatchCode *v) { return (this->*member)(textArg, v); },
                                   result);
  };
  switch (call.member->id) {
    case dispid::SecondsToTimeString: {
      // args[0] is read without an empty check, so this case relies on the prepared call carrying
      // its one argument.
      std::int16_t seconds = args[0].iVal();
      return getText([&](Bstr *v) { return SecondsToTimeString(&seconds, v); }, result);
    }
    case dispid::GetCdRoms:
      return getText([&](Bstr *v) { return GetCdRoms(v); }, result);
    // The site count is 16-bit and goes out as I2.
    case dispid::GetServerSites: {
      std::int16_t count = 0;
      const HRESULT hr = GetServerSites(&count);
      if (com::succeeded(hr)) *result = Variant::i2(count);
      return hr;
    }
    case dispid::GetMediaInfo:
      return onText(&Discora::GetMediaInfo);
    case dispid::GetMediaTOC:
      return onText(&Discora::GetMediaTOC);
    case dispid::LookupMediaByToc:
      return matchOf(&Discora::LookupMediaByToc);
    case dispid::ReviseMediaEntry:
      return matchOf(&Discora::ReviseMediaEntry);
    case dispid::ErrDesc:
      // The error number is passed by value, and the description comes back as text.
      return getText([&](Bstr *v) { return ErrDesc(args[0].lVal(), v); }, result);
    default:
      return com::DISP_E_MEMBERNOTFOUND;
  }
}

}  // namespace varelune::discora
