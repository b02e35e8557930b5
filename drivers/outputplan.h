#pragma once

#include "drivers/formats.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <set>
#include <utility>

namespace varelune::drivers {

// The output-file rule of the drivers, in one place: how every output and
// temporary WAV is named, which of those names a run may take, and whether
// what an encoder left looks like a file.

// Every occurrence of each form, case-sensitive, in the order given.
QString replaceForms(QString text, const QStringList &forms, const QString &by);
// A final extension that is still `extension` in any letter case ("Song.oGg"
// for "ogg") is replaced by `by` as well; the designed forms miss it.
QString replaceFinalExtension(const QString &fileName, const QString &extension, const QString &by);
// " (n)" before the extension: "x.Mp3" -> "x (2).Mp3".
QString numberedName(const QString &fileName, int number);

// Designed file names (no folder) of a row. Each ends in its target's
// extension: it is appended to a name in which nothing was replaced.
QString directOutputName(const SourceFormat &source, const QString &itemText,
                         const TargetFormat &target);
QString temporaryWavName(const SourceFormat &source, const QString &itemText);
QString wavInputOutputName(const QString &temporaryName, const TargetFormat &target);

// The names one run has taken. A batch source is never handed out: an
// output whose designed name is a source is refused (the row fails), a
// temporary WAV moves on to a free name, as it does from any file that was
// there before the run. Two rows of one run never share a name: the later
// one gets " (2)", " (3)" ... Outputs may replace files from before the run.
class OutputPlanner {
 public:
  enum class Use { Output, Temporary };

  explicit OutputPlanner(const QStringList &sourcePaths);

  // The full path to use, or an empty text when the row cannot have one.
  QString claim(const QString &folderPrefix, const QString &fileName, Use use);
  // Takes a path someone else chose (a second stage handed its WAV files).
  void adopt(const QString &path, Use use);

  bool isSource(const QString &path) const;
  bool isTemporary(const QString &path) const;

 private:
  struct Identity {
    QString path;                                                   // canonical folder + name
    std::pair<unsigned long long, unsigned long long> inode{0, 0};  // (0,0): no file
  };
  static Identity identify(const QString &path);
  bool inSet(const Identity &id, const QSet<QString> &paths,
             const std::set<std::pair<unsigned long long, unsigned long long>> &inodes) const;
  void take(const Identity &id, Use use);

  QSet<QString> sourcePaths_;
  std::set<std::pair<unsigned long long, unsigned long long>> sourceInodes_;
  QSet<QString> claimedPaths_;
  std::set<std::pair<unsigned long long, unsigned long long>> claimedInodes_;
  QSet<QString> temporaryPaths_;
};

// What an encoder or decoder left is a whole file: there, and longer than
// `headerBytes` (a WAV file that holds only its header has no audio).
bool looksWhole(const QString &path, qint64 headerBytes = 0);

}  // namespace varelune::drivers
