// The lookup of a disc by its TOC, the revision of the last match, and the
// getters of what the lookup found.
#include <limits>
#include <optional>

#include <QCoreApplication>

#include "discora/cddb/client.h"
#include "discora/cddb/discid.h"
#include "discora/cddb/localdb.h"
#include "discora/cddb/xmcd.h"
#include "discora/discora.h"
#include "discora/outvalue.h"
#include "platform/inet/wininet.h"

namespace varelune::discora {

namespace {

// The lookup code's view of the control: failures become ProtocolError,
// choices go to the control's dialogs.
class ControlObserver final : public cddb::LookupObserver {
 public:
  ControlObserver(Discora &control, const SubmitPreset *preset = nullptr)
      : control_(control), preset_(preset) {}
  void protocolError(qint32 number, const QString &message) override {
    control_.fireProtocolError(number, message);
  }
  int chooseMatch(const QStringList &titles, bool submitEnabled) override {
    return control_.dialogs().chooseMatch(titles, submitEnabled);
  }
  QString submitData(const QString &toc, const QString &discId, const QString &app,
                     qint16 revision) override {
    return control_.dialogs().submitData(preset_, toc, discId, app, revision);
  }

 private:
  Discora &control_;
  const SubmitPreset *preset_;
};

// The CD window's whole lookup (server list, then query and read) ends
// within this bound: a third for the server list, the rest for the lookup.
constexpr long kLookupBoundMs = 30000;

long lookupBoundMs() {
  bool ok = false;
  const long value = qEnvironmentVariable("VARELUNE_LOOKUP_BOUND_MS").toLong(&ok);
  return ok && value > 0 ? value : kLookupBoundMs;
}

// The host's windows keep painting while a request waits. User input waits
// until the task is over: a click cannot start a second task in the middle
// of this one, nor close the window that waits for it.
void pumpHostEvents() {
  if (QCoreApplication::instance())
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// One network task of a control at a time, its requests bounded together.
// A task asked for while one runs (from an event pumped meanwhile) is
// refused and changes nothing.
class NetworkTask {
 public:
  NetworkTask(bool &busy, long budgetMs) : busy_(busy), refused_(busy) {
    if (refused_) return;
    busy_ = true;
    scope_.emplace(budgetMs, pumpHostEvents);
  }
  ~NetworkTask() {
    if (!refused_) busy_ = false;
  }
  NetworkTask(const NetworkTask &) = delete;
  NetworkTask &operator=(const NetworkTask &) = delete;
  bool refused() const { return refused_; }

 private:
  bool &busy_;
  bool refused_;
  std::optional<inet::RequestScope> scope_;
};

long serverListBudgetMs() {
  return lookupBoundMs() / 3;
}
long lookupBudgetMs() {
  return lookupBoundMs() - serverListBudgetMs();
}

// Item idx (1-based) of a collection, or the empty value.
template <class List>
auto itemOf(const List &list, std::int16_t idx) {
  using Item = std::decay_t<decltype(list.at(0))>;
  return idx >= 1 && idx <= list.size() ? list.at(idx - 1) : Item{};
}

constexpr int kSiteLineParts = 15;

// A row of the server chooser: site, latitude, longitude and description.
QString serverRow(const QString &siteLine) {
  const QStringList parts = cddb::splitLimited(siteLine, kSiteLineParts);
  if (parts.size() < 6) return parts.value(0);
  QString row = parts[0] + u'\t' + parts[4] + u'\t' + parts[5] + u'\t';
  for (qsizetype i = 6; i < parts.size(); ++i) row += u' ' + parts[i];
  return row;
}

}  // namespace

HRESULT Discora::get_GetMediaID(Bstr *result) {
  return give(result, result_.mediaId);
}
HRESULT Discora::get_GetArtistName(Bstr *result) {
  return give(result, result_.artistName);
}
HRESULT Discora::get_GetAlbumName(Bstr *result) {
  return give(result, result_.albumName);
}
HRESULT Discora::get_GetAlbumCategory(Bstr *result) {
  return give(result, result_.albumCategory);
}
HRESULT Discora::get_GetAlbumNotes(Bstr *result) {
  return give(result, result_.albumNotes);
}
HRESULT Discora::get_GetAlbumYear(Bstr *result) {
  return give(result, result_.albumYear);
}
HRESULT Discora::get_GetCdText(Bstr *result) {
  return give(result, cdText_);
}

HRESULT Discora::get_GetAlbumGenre(Bstr *result) {
  return give(result, result_.albumGenre.isEmpty() ? result_.albumCategory : result_.albumGenre);
}

HRESULT Discora::get_GetAlbumLength(std::int32_t *result) {
  return give(result, static_cast<std::int32_t>(result_.albumLength));
}

HRESULT Discora::get_GetAlbumTracks(std::int32_t *result) {
  return give(result, static_cast<std::int32_t>(result_.albumTracks));
}

HRESULT Discora::get_GetAlbumRevision(Bstr *result) {
  return give(result, QString::number(result_.albumRevision));
}

HRESULT Discora::get_GetTrackName(std::int16_t *idx, Bstr *result) {
  if (!idx) return com::E_POINTER;
  return give(result, itemOf(result_.trackNames, *idx));
}

HRESULT Discora::get_GetTrackNotes(std::int16_t *idx, Bstr *result) {
  if (!idx) return com::E_POINTER;
  return give(result, itemOf(result_.trackNotes, *idx));
}

HRESULT Discora::get_GetTrackTime(std::int16_t *idx, std::int16_t *result) {
  if (!idx) return com::E_POINTER;
  const qint32 seconds = itemOf(result_.trackTimes, *idx);
  // A track longer than the 16-bit result can hold is the getter's failure.
  if (seconds < std::numeric_limits<std::int16_t>::min() ||
      seconds > std::numeric_limits<std::int16_t>::max()) {
    return com::CTL_E_OVERFLOW;
  }
  return give(result, static_cast<std::int16_t>(seconds));
}

HRESULT Discora::SecondsToTimeString(std::int16_t *Seconds, Bstr *result) {
  if (!Seconds) return com::E_POINTER;
  return give(result, cddb::secondsToTimeString(*Seconds));
}

HRESULT Discora::GetServerSites(std::int16_t *result) {
  com::ComPtr<_Discora> keepAlive = com::ComPtr<_Discora>::share(this);
  const NetworkTask task(networkBusy_, serverListBudgetMs());
  if (task.refused()) return give(result, std::int16_t{0});
  ControlObserver observer(*this);
  const int count = cddb::getServerSites(settings(), serverSites_, observer);
  return give(result, static_cast<std::int16_t>(
                          std::min<int>(count, std::numeric_limits<std::int16_t>::max())));
}

HRESULT Discora::get_GetServer(std::int16_t *idx, Bstr *result) {
  if (!idx || !result) return com::E_POINTER;
  if (*idx >= 1 && *idx <= serverSites_.size()) return give(result, serverSites_.at(*idx - 1));
  QStringList rows;
  for (const QString &line : serverSites_) rows.append(serverRow(line));
  const int chosen = dialogs_->chooseServer(rows);
  const QString line =
      chosen >= 1 && chosen <= serverSites_.size() ? serverSites_.at(chosen - 1) : QString();
  return give(result, line.section(u' ', 0, 0));
}

HRESULT Discora::LookupMediaByToc(const Bstr &MediaTOC, uCDDBMatchCode *result) {
  com::ComPtr<_Discora> keepAlive = com::ComPtr<_Discora>::share(this);
  const NetworkTask task(networkBusy_, lookupBudgetMs());
  if (task.refused()) return give(result, MATCH_NONE);
  return give(result, lookup(MediaTOC));
}

HRESULT Discora::ReviseMediaEntry(const Bstr &MediaTOC, uCDDBMatchCode *result) {
  com::ComPtr<_Discora> keepAlive = com::ComPtr<_Discora>::share(this);
  const NetworkTask task(networkBusy_, lookupBudgetMs());
  if (task.refused()) return give(result, MATCH_NONE);
  return give(result, revise(MediaTOC));
}

uCDDBMatchCode Discora::lookup(const QString &mediaToc) {
  // Any failure ends the lookup with no match; what was set stays set.
  const auto noMatch = [this] {
    result_.matchCode = cddb::MatchCode::None;
    return MATCH_NONE;
  };
  result_.reset();
  lookupToc_ = trimSpaces(mediaToc);
  const std::optional<cddb::TocFields> toc = cddb::readMediaToc(lookupToc_);
  if (!toc) return noMatch();
  result_.albumTracks = static_cast<qint16>(toc->trackCount);
  result_.trackTimes = cddb::trackTimes(*toc);
  const qint64 leadOutSeconds = toc->offsets.at(toc->trackCount) / 75;
  if (leadOutSeconds > std::numeric_limits<qint16>::max() ||
      leadOutSeconds < std::numeric_limits<qint16>::min()) {
    return noMatch();
  }
  result_.albumLength = static_cast<qint16>(leadOutSeconds);
  const Result<QString> id = cddb::calMediaId(lookupToc_);
  if (!id) return noMatch();
  result_.mediaId = id.value;
  queryArgs_ = cddb::queryArgs(*toc, result_.mediaId);

  ControlObserver observer(*this);
  const cddb::ClientSettings current = settings();
  if (queryLocalDatabase_) {
    cddb::queryLocalFiles(current, result_, observer);
  } else {
    cddb::queryOnlineDatabase(current, queryArgs_, lookupToc_, result_, observer);
  }
  return static_cast<uCDDBMatchCode>(result_.matchCode);
}

uCDDBMatchCode Discora::revise(const QString &mediaToc) {
  if (trimSpaces(mediaToc) != lookupToc_ || result_.matchCode == cddb::MatchCode::None ||
      !allowSubmission_) {
    return MATCH_NONE;
  }
  const qsizetype tracks = result_.albumTracks;
  // An entry with fewer titles or notes than the disc has tracks cannot be
  // put into the editor: the revision fails.
  if (result_.trackNames.size() < tracks || result_.trackNotes.size() < tracks ||
      result_.albumRevision == std::numeric_limits<qint16>::max()) {
    result_.matchCode = cddb::MatchCode::None;
    return MATCH_NONE;
  }
  SubmitPreset preset;
  preset.artist = result_.artistName;
  preset.album = result_.albumName;
  preset.category = result_.albumCategory;
  preset.year = result_.albumYear;
  preset.genre = result_.albumGenre;
  preset.notes = result_.albumNotes;
  preset.trackNames = result_.trackNames.mid(0, tracks);
  preset.trackNotes = result_.trackNotes.mid(0, tracks);

  ControlObserver observer(*this, &preset);
  const qint16 revision = static_cast<qint16>(result_.albumRevision + 1);
  const QString entry = cddb::submitMediaEntry(settings(), revision, lookupToc_, result_, observer);
  if (entry.isEmpty()) return static_cast<uCDDBMatchCode>(result_.matchCode);

  result_.artistName.clear();
  result_.albumName.clear();
  result_.albumGenre.clear();
  result_.albumNotes.clear();
  result_.albumYear.clear();
  result_.albumRevision = 0;
  result_.matchCode = cddb::MatchCode::Exact;
  result_.trackNames.clear();
  result_.trackNotes.clear();
  cddb::parseEntryResponse(QStringLiteral("210") + entry, result_);
  return static_cast<uCDDBMatchCode>(result_.matchCode);
}

}  // namespace varelune::discora
