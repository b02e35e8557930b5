/*
 * Declares _Discora, the abstract dual interface the control implements and that buildDiscora
 * describes row by row. Each member returns an HRESULT and hands its result through its last
 * pointer, while property setters take the new value by pointer. The five write-only properties
 * have a put_ entry but no get_. Parameter forms mirror the type rows: by-reference rows become
 * pointers, and by-value strings become const Bstr references.
 */
#pragma once

#include <cstdint>

#include "discora/discoratypes.h"
#include "platform/com/dispatch.h"

namespace varelune::discora {

using com::Bstr;
using com::HRESULT;
using com::VariantBool;

// The dual interface of the control. Its vtable holds the members in this
// order, a property with getter and setter taking two entries, getter
// first. By-reference parameters are the caller's variables; no member
// changes them.
struct _Discora : com::IDispatch {
  // The same id the type info carries, tying this interface to IID__Discora.
  static constexpr com::IID iid = IID__Discora;

  virtual HRESULT get_GetMediaID(Bstr *result) = 0;
  virtual HRESULT get_GetArtistName(Bstr *result) = 0;
  virtual HRESULT get_GetAlbumName(Bstr *result) = 0;
  virtual HRESULT get_GetAlbumCategory(Bstr *result) = 0;
  virtual HRESULT get_GetAlbumGenre(Bstr *result) = 0;
  virtual HRESULT get_GetAlbumLength(std::int32_t *result) = 0;
  virtual HRESULT get_GetAlbumTracks(std::int32_t *result) = 0;
  virtual HRESULT get_GetAlbumNotes(Bstr *result) = 0;
  virtual HRESULT get_GetAlbumYear(Bstr *result) = 0;
  virtual HRESULT get_GetAlbumRevision(Bstr *result) = 0;
  // idx is a pointer because its type row marks it by reference.
  virtual HRESULT get_GetTrackName(std::int16_t *idx, Bstr *result) = 0;
  virtual HRESULT get_GetTrackTime(std::int16_t *idx, std::int16_t *result) = 0;
  virtual HRESULT get_GetTrackNotes(std::int16_t *idx, Bstr *result) = 0;
  virtual HRESULT get_GetCdText(Bstr *result) = 0;
  virtual HRESULT get_GetServer(std::int16_t *idx, Bstr *result) = 0;
  // MediaTOC is by value in its type row, hence the const reference here.
  virtual HRESULT get_CalMediaID(const Bstr &MediaTOC, Bstr *result) = 0;
  virtual HRESULT get_CalAlbumlength(const Bstr &MediaTOC, std::int32_t *result) = 0;
  virtual HRESULT get_CalTracklength(const Bstr &MediaTOC, Bstr *result) = 0;
  // Write-only: no getter follows, unlike AppName below, where get_ comes before put_.
  virtual HRESULT put_UseFirstMatch(VariantBool *FirstMatch) = 0;
  virtual HRESULT put_AllowSubmission(VariantBool *AllowSubmit) = 0;
  virtual HRESULT put_QueryLocalDatabase(VariantBool *QueryLocalDatabase) = 0;
  virtual HRESULT put_PopUpLocTop(std::int32_t *Top) = 0;
  virtual HRESULT put_PopUpLocLeft(std::int32_t *Left) = 0;
  virtual HRESULT get_AppName(Bstr *result) = 0;
  virtual HRESULT put_AppName(Bstr *strName) = 0;
  virtual HRESULT get_AppVersion(Bstr *result) = 0;
  virtual HRESULT put_AppVersion(Bstr *strVer) = 0;
  virtual HRESULT get_CDDBServer(Bstr *result) = 0;
  virtual HRESULT put_CDDBServer(Bstr *strServer) = 0;
  // The type rows carry these enumeration properties as VT_I4 with the enumeration's name, so each
  // holds a 32-bit value.
  virtual HRESULT get_CDDBInterface(uCDDBIfc *result) = 0;
  virtual HRESULT put_CDDBInterface(uCDDBIfc *eIFC) = 0;
  virtual HRESULT get_CDDBMode(uCDDBMode *result) = 0;
  virtual HRESULT put_CDDBMode(uCDDBMode *eMode) = 0;
  virtual HRESULT get_CDDBLanguage(uCDDBLang *result) = 0;
  virtual HRESULT put_CDDBLanguage(uCDDBLang *eLang) = 0;
  virtual HRESULT get_EmailAddress(Bstr *result) = 0;
  virtual HRESULT put_EmailAddress(Bstr *strEmail) = 0;
  virtual HRESULT get_CDDBFilePath(Bstr *result) = 0;
  virtual HRESULT put_CDDBFilePath(Bstr *strPath) = 0;
  virtual HRESULT SecondsToTimeString(std::int16_t *Seconds, Bstr *result) = 0;
  virtual HRESULT GetCdRoms(Bstr *result) = 0;
  virtual HRESULT GetServerSites(std::int16_t *result) = 0;
  virtual HRESULT GetMediaInfo(const Bstr &DriveLetter, Bstr *result) = 0;
  virtual HRESULT GetMediaTOC(const Bstr &DriveLetter, Bstr *result) = 0;
  virtual HRESULT LookupMediaByToc(const Bstr &MediaTOC, uCDDBMatchCode *result) = 0;
  virtual HRESULT ReviseMediaEntry(const Bstr &MediaTOC, uCDDBMatchCode *result) = 0;
  // ErrNo is the only plain by-value integer, matching its byValue row.
  virtual HRESULT ErrDesc(std::int32_t ErrNo, Bstr *result) = 0;
};

}  // namespace varelune::discora
