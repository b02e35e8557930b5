/*
 * Builds the type information of the control's dual interface and its event interface, one
 * MemberDesc row per member with its name, dispatch id, kind, parameters and result. byRef and
 * byValue make parameter rows. getter and putter make member rows, and property and method start
 * from putter or getter and change the kind. Each table is built once, on the first call of its
 * public accessor, and kept as a function-local static.
 */
#include "discora/discoratypelib.h"

#include "discora/discoratypes.h"

namespace varelune::discora {

namespace {

using com::MemberDesc;
using com::MemberKind;
using com::ParamDesc;
using com::VarType;

// The type name defaults to empty and is set only for parameters typed by an enumeration, such as
// eIFC with uCDDBIfc.
ParamDesc byRef(const char *name, VarType type, const char *typeName = "") {
  ParamDesc p;
  p.name = QString::fromLatin1(name);
  p.type = type;
  p.byRef = true;
  p.typeName = QString::fromLatin1(typeName);
  return p;
}

ParamDesc byValue(const char *name, VarType type) {
  // Starts from a by-reference row and clears the flag, so a by-value parameter never carries a
  // type name.
  ParamDesc p = byRef(name, type);
  p.byRef = false;
  return p;
}

// A property read: result gives the result type and params lists index arguments, such as idx for
// GetTrackName; help is set only where one is passed.
MemberDesc getter(const char *name, com::DispId id, VarType result,
                  std::vector<ParamDesc> params = {}, const char *help = "") {
  MemberDesc m;
  m.name = QString::fromLatin1(name);
  m.id = id;
  m.kind = MemberKind::PropertyGet;
  m.params = std::move(params);
  m.result = result;
  m.help = QString::fromLatin1(help);
  return m;
}

// A write-only property: the new value sits in putValue, while params, result and help stay at
// their defaults.
MemberDesc putter(const char *name, com::DispId id, ParamDesc value) {
  MemberDesc m;
  m.name = QString::fromLatin1(name);
  m.id = id;
  m.kind = MemberKind::PropertyPut;
  m.putValue = std::move(value);
  return m;
}

// A read-write property in one row: the put value also supplies the result type and its type name,
// so reading AppName yields the same VT_BSTR that writing it takes.
MemberDesc property(const char *name, com::DispId id, ParamDesc value) {
  MemberDesc m = putter(name, id, value);
  m.kind = MemberKind::Property;
  m.result = value.type;
  m.resultTypeName = value.typeName;
  return m;
}

// Reuses getter with no help text; resultTypeName names an enumeration result, as uCDDBMatchCode
// does for LookupMediaByToc.
MemberDesc method(const char *name, com::DispId id, VarType result,
                  std::vector<ParamDesc> params = {}, const char *resultTypeName = "") {
  MemberDesc m = getter(name, id, result, std::move(params));
  m.kind = MemberKind::Method;
  m.resultTypeName = QString::fromLatin1(resultTypeName);
  return m;
}

com::TypeInfo buildDiscora() {
  using namespace com;
  // Shared rows: the track index is a 16-bit by-reference argument and the TOC string goes by
  // value, matching the int16_t pointer and const Bstr reference in _Discora.
  const ParamDesc idx = byRef("idx", VT_I2);
  const ParamDesc toc = byValue("MediaTOC", VT_BSTR);
  com::TypeInfo info;
  info.name = QStringLiteral("_Discora");
  info.iid = IID__Discora;
  // Rows follow the vtable order of _Discora: getters, then write-only setters, then read-write
  // properties, then methods.
  info.members = {
      getter("GetMediaID", dispid::GetMediaID, VT_BSTR),
      getter("GetArtistName", dispid::GetArtistName, VT_BSTR),
      getter("GetAlbumName", dispid::GetAlbumName, VT_BSTR),
      getter("GetAlbumCategory", dispid::GetAlbumCategory, VT_BSTR),
      getter("GetAlbumGenre", dispid::GetAlbumGenre, VT_BSTR),
      getter("GetAlbumLength", dispid::GetAlbumLength, VT_I4),
      getter("GetAlbumTracks", dispid::GetAlbumTracks, VT_I4),
      getter("GetAlbumNotes", dispid::GetAlbumNotes, VT_BSTR),
      getter("GetAlbumYear", dispid::GetAlbumYear, VT_BSTR),
      getter("GetAlbumRevision", dispid::GetAlbumRevision, VT_BSTR),
      getter("GetTrackName", dispid::GetTrackName, VT_BSTR, {idx},
             "Returns the name of the specified track."),
      getter("GetTrackTime", dispid::GetTrackTime, VT_I2, {idx}),
      getter("GetTrackNotes", dispid::GetTrackNotes, VT_BSTR, {idx}),
      getter("GetCdText", dispid::GetCdText, VT_BSTR),
      getter("GetServer", dispid::GetServer, VT_BSTR, {idx}),
      getter("CalMediaID", dispid::CalMediaID, VT_BSTR, {toc}),
      getter("CalAlbumlength", dispid::CalAlbumlength, VT_I4, {toc}),
      getter("CalTracklength", dispid::CalTracklength, VT_BSTR, {toc}),
      putter("UseFirstMatch", dispid::UseFirstMatch, byRef("FirstMatch", VT_BOOL)),
      putter("AllowSubmission", dispid::AllowSubmission, byRef("AllowSubmit", VT_BOOL)),
      putter("QueryLocalDatabase", dispid::QueryLocalDatabase,
             byRef("QueryLocalDatabase", VT_BOOL)),
      putter("PopUpLocTop", dispid::PopUpLocTop, byRef("Top", VT_I4)),
      putter("PopUpLocLeft", dispid::PopUpLocLeft, byRef("Left", VT_I4)),
      property("AppName", dispid::AppName, byRef("strName", VT_BSTR)),
      property("AppVersion", dispid::AppVersion, byRef("strVer", VT_BSTR)),
      property("CDDBServer", dispid::CDDBServer, byRef("strServer", VT_BSTR)),
      property("CDDBInterface", dispid::CDDBInterface, byRef("eIFC", VT_I4, "uCDDBIfc")),
      property("CDDBMode", dispid::CDDBMode, byRef("eMode", VT_I4, "uCDDBMode")),
      property("CDDBLanguage", dispid::CDDBLanguage, byRef("eLang", VT_I4, "uCDDBLang")),
      property("EmailAddress", dispid::EmailAddress, byRef("strEmail", VT_BSTR)),
      property("CDDBFilePath", dispid::CDDBFilePath, byRef("strPath", VT_BSTR)),
      method("SecondsToTimeString", dispid::SecondsToTimeString, VT_BSTR,
             {byRef("Seconds", VT_I2)}),
      method("GetCdRoms", dispid::GetCdRoms, VT_BSTR),
      method("GetServerSites", dispid::GetServerSites, VT_I2),
      method("GetMediaInfo", dispid::GetMediaInfo, VT_BSTR, {byValue("DriveLetter", VT_BSTR)}),
      method("GetMediaTOC", dispid::GetMediaTOC, VT_BSTR, {byValue("DriveLetter", VT_BSTR)}),
      method("LookupMediaByToc", dispid::LookupMediaByToc, VT_I4, {toc}, "uCDDBMatchCode"),
      method("ReviseMediaEntry", dispid::ReviseMediaEntry, VT_I4, {toc}, "uCDDBMatchCode"),
      method("ErrDesc", dispid::ErrDesc, VT_BSTR, {byValue("ErrNo", VT_I4)}),
  };
  return info;
}

com::TypeInfo buildEvents() {
  com::TypeInfo info;
  info.name = QStringLiteral("__Discora");
  info.iid = DIID_DiscoraEvents;
  // The event has no result (VT_EMPTY) and takes an error number and a message, both by value.
  MemberDesc protocolError =
      method("ProtocolError", dispid::ProtocolError, com::VT_EMPTY,
             {byValue("Number", com::VT_I4), byValue("Message", com::VT_BSTR)});
  info.members = {protocolError};
  return info;
}

}  // namespace

// Built on the first call only; C++ makes this initialization safe when two threads call at once,
// and the reference stays valid until the program ends.
const com::TypeInfo &discoraTypeInfo() {
  static const com::TypeInfo info = buildDiscora();
  return info;
}

const com::TypeInfo &discoraEventTypeInfo() {
  static const com::TypeInfo info = buildEvents();
  return info;
}

}  // namespace varelune::discora
