/*
 * Declares the constants that the type library, registration and dispatch code share: the 32-bit
 * enumerations behind typed properties and results, the GUIDs of the library, class and both
 * interfaces, the registry strings, and the dispatch id of every member.
 */
#pragma once

#include <cstdint>

#include "platform/com/dispatch.h"

namespace varelune::discora {

// The enumerations of the type library, each a 32-bit value.
enum uCDDBIfc : std::int32_t { AUTO = 0, SPTI = 1, ASPI = 2, MCI = 3 };
enum uCDDBMode : std::int32_t { TEST = 0, SUBMIT = 1 };
enum uCDDBLang : std::int32_t { ENGLISH = 0, GERMAN = 1, FRENCH = 2 };
// The result type of LookupMediaByToc and ReviseMediaEntry.
enum uCDDBMatchCode : std::int32_t { MATCH_NONE = 0, MATCH_MULTIPLE = 1, MATCH_EXACT = 2 };

// Identifiers of the library, its class and its two interfaces.
constexpr com::Guid LIBID_DiscoraLib =
    com::makeGuid(0x19b999c0, 0x78ac, 0x4856, 0x90, 0x3e, 0xeb, 0x4a, 0x81, 0xd9, 0x37, 0x3c);
// DllGetClassObject accepts only this class id and answers any other with
// CLASS_E_CLASSNOTAVAILABLE.
constexpr com::CLSID CLSID_Discora =
    com::makeGuid(0x69849813, 0xcd3c, 0x4716, 0xa5, 0x5c, 0xa0, 0x20, 0x3b, 0x86, 0x6c, 0x8b);
// This is also the iid of _Discora and of the type info that buildDiscora builds.
constexpr com::IID IID__Discora =
    com::makeGuid(0x9cc32451, 0x148c, 0x4351, 0xbf, 0xf0, 0xce, 0x1d, 0x7e, 0xc1, 0xd2, 0x1d);
// The outgoing dispatch interface "__Discora".
constexpr com::IID DIID_DiscoraEvents =
    com::makeGuid(0x5a6bce95, 0x9a65, 0x41e1, 0xaa, 0xab, 0xbd, 0x85, 0x50, 0x6b, 0xfc, 0xf8);

// The ProgID, the library's help string and its version, all passed on by discoraRegistration.
inline constexpr char kProgId[] = "DiscoraLib.Discora";
inline constexpr char kTypeLibHelp[] = "Discora ActiveX Control";
inline constexpr char kTypeLibVersion[] = "1.0";

// Dispatch ids of the dual interface, in the order of its vtable.
namespace dispid {
// Property ids count down by one from here to CDDBFilePath at 0x68030000, in vtable order; a
// read-write property uses one id for both its getter and its setter.
constexpr com::DispId GetMediaID = 0x6803001e;
constexpr com::DispId GetArtistName = 0x6803001d;
constexpr com::DispId GetAlbumName = 0x6803001c;
constexpr com::DispId GetAlbumCategory = 0x6803001b;
constexpr com::DispId GetAlbumGenre = 0x6803001a;
constexpr com::DispId GetAlbumLength = 0x68030019;
constexpr com::DispId GetAlbumTracks = 0x68030018;
constexpr com::DispId GetAlbumNotes = 0x68030017;
constexpr com::DispId GetAlbumYear = 0x68030016;
constexpr com::DispId GetAlbumRevision = 0x68030015;
constexpr com::DispId GetTrackName = 0x68030014;
constexpr com::DispId GetTrackTime = 0x68030013;
constexpr com::DispId GetTrackNotes = 0x68030012;
constexpr com::DispId GetCdText = 0x68030011;
constexpr com::DispId GetServer = 0x68030010;
constexpr com::DispId CalMediaID = 0x6803000f;
constexpr com::DispId CalAlbumlength = 0x6803000e;
constexpr com::DispId CalTracklength = 0x6803000d;
constexpr com::DispId UseFirstMatch = 0x6803000c;
constexpr com::DispId AllowSubmission = 0x6803000b;
constexpr com::DispId QueryLocalDatabase = 0x6803000a;
constexpr com::DispId PopUpLocTop = 0x68030009;
constexpr com::DispId PopUpLocLeft = 0x68030008;
constexpr com::DispId AppName = 0x68030007;
constexpr com::DispId AppVersion = 0x68030006;
constexpr com::DispId CDDBServer = 0x68030005;
constexpr com::DispId CDDBInterface = 0x68030004;
constexpr com::DispId CDDBMode = 0x68030003;
constexpr com::DispId CDDBLanguage = 0x68030002;
constexpr com::DispId EmailAddress = 0x68030001;
constexpr com::DispId CDDBFilePath = 0x68030000;
// Method ids count up by one from here through ReviseMediaEntry; ErrDesc breaks the run.
constexpr com::DispId SecondsToTimeString = 0x6003001f;
constexpr com::DispId GetCdRoms = 0x60030020;
constexpr com::DispId GetServerSites = 0x60030021;
constexpr com::DispId GetMediaInfo = 0x60030022;
constexpr com::DispId GetMediaTOC = 0x60030023;
constexpr com::DispId LookupMediaByToc = 0x60030024;
constexpr com::DispId ReviseMediaEntry = 0x60030025;
constexpr com::DispId ErrDesc = 0x6003002e;
// Of the event interface.
constexpr com::DispId ProtocolError = 1;
}  // namespace dispid

}  // namespace varelune::discora
