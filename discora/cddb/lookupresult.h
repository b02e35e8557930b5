#pragma once

// The values kept from the last lookup, and the settings of the control that
// the lookup code reads. Plain structs: the control owns one of each.

#include <QList>
#include <QString>
#include <QStringList>

namespace varelune::cddb {

// Values equal to the control's uCDDBMatchCode.
enum class MatchCode : qint32 { None = 0, Multiple = 1, Exact = 2 };

// The default lookup server; the host of the original design no longer answers.
inline constexpr char kDefaultServer[] = "gnudb.gnudb.org";
// The control's own title and version, sent in the submission note.
inline constexpr char kLibraryTitle[] = "Discora";
inline constexpr char kLibraryVersion[] = "1.6.2";

struct LookupResult {
  MatchCode matchCode = MatchCode::None;
  QString mediaId;
  QString artistName;
  QString albumName;
  QString albumCategory;
  QString albumGenre;
  qint16 albumLength = 0;
  qint16 albumTracks = 0;
  QString albumNotes;
  QString albumYear;
  qint16 albumRevision = 0;
  QStringList trackNames;
  QList<qint32> trackTimes;
  QStringList trackNotes;

  // Clears everything but mediaId (the start of a lookup).
  void reset();
};

struct ClientSettings {
  QString server = QString::fromLatin1(kDefaultServer);  // CDDBServer: host, or host:port
  QString emailAddress;
  QString appName;
  QString appVersion;
  qint32 mode = 0;      // uCDDBMode: 0 test, any other value submit
  qint32 language = 0;  // uCDDBLang
  bool useFirstMatch = true;
  bool allowSubmission = true;
  bool queryLocalDatabase = false;
  QString localFolder;  // CDDBFilePath
};

}  // namespace varelune::cddb
