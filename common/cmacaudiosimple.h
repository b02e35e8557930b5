#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <array>
#include <cstdint>

namespace varelune {

// The APE codec wrapper: one APE file, one WAV file, a compression level and
// an ID3 version 1 tag record; runs one codec-library operation at a time and
// reports its progress through Progress. Handlers connect with a direct
// connection (the default on one thread): Progress carries its cancel flag by
// reference.

// The 128-byte tag record exchanged with the codec library.
struct ID3v1TagRecord {
  char Header[3];
  char Title[30];
  char Artist[30];
  char Album[30];
  char Year[4];
  char Comment[29];
  quint8 Track;
  quint8 Genre;
};
static_assert(sizeof(ID3v1TagRecord) == 128, "the tag record is 128 bytes");

// What a failure records as the program's last error (never thrown).
struct MacErrorRecord {
  qint32 Number = 0;
  QString Description;
  QString Source;
};

class cMACAudioSimple : public QObject {
  Q_OBJECT

 public:
  explicit cMACAudioSimple(QObject *parent = nullptr);
  ~cMACAudioSimple() override;

  QString Album() const;
  void setAlbum(const QString &sAlbum);
  QString Title() const;
  void setTitle(const QString &sTitle);
  QString Artist() const;
  void setArtist(const QString &sArtist);
  QString Year() const;
  void setYear(const QString &sYear);
  QString Comment() const;
  void setComment(const QString &sComment);
  quint8 Track() const;
  void setTrack(quint8 bTrack);
  quint8 Genre() const;
  void setGenre(quint8 bGenre);

  void ApplyID3Tag();
  void RemoveID3Tag();

  float PercentDone() const;
  void Cancel();
  bool Processing() const;

  QString ApeFileName() const;
  // Clears the tag record and reloads it from the file.
  void setApeFileName(const QString &sFileName);
  QString WavFileName() const;
  void setWavFileName(const QString &sFileName);

  qint32 MACDLLVersionNumber() const;
  // The codec library's information dialog for the APE file, owned by the
  // window whose native id (QWidget::winId) is given; 0 for none.
  void ShowInfoDialog(quintptr hwnd);

  bool Verify();
  bool Decompress();
  bool Compress();

  qint32 CompressionLevel() const;
  // Accepts 1000, 2000, 3000 and 4000; anything else records error 1031.
  void setCompressionLevel(qint32 eLevel);

  // The program's last error as the wrapper recorded it.
  static MacErrorRecord LastError();
  static void ClearLastError();
  // Number and description for an own code (libraryCode false) or a code
  // the codec library returned.
  static MacErrorRecord MacErrorFor(qint32 code, bool libraryCode);

  // For the program's own progress hook only, not for holders of the class.
  using ProgressCallback = void (*)(std::int32_t value);
  void SetProgressCallback(ProgressCallback address);
  void RaiseProgress(qint32 value);
  // For the program's own drivers, which replace an older output: with it
  // set, Compress over an existing APE file and Decompress over an existing
  // WAV file are no longer refused (code 2). The older file stays under its
  // name until the library renames the whole new file over it, and stays as
  // it was after a failure or a stop. Off on a new instance; the output is
  // never the input file.
  void setReplaceExistingOutput(bool replace);

 signals:
  // nPercentDone is the fraction done, 0 to 1; set bCancel to stop.
  void Progress(float nPercentDone, bool &bCancel);
  // Once at the end of every operation that reached the library.
  void Complete();

 private:
  enum class Operation { Compress, Decompress, Verify };
  bool RunOperation(Operation operation);
  void ReadID3Tag();
  static bool FileIsThere(const QString &path);
  static void RaiseMacError(qint32 code, bool libraryCode);
  static QString MacErrorText(qint32 code);
  static QString TrimNull(const QString &text);
  static void SetField(QString &field, int width, const QString &text);
  void FieldsFromRecord(const ID3v1TagRecord &record);
  ID3v1TagRecord RecordFromFields() const;

  QString m_sApeFileName;
  QString m_sWavFileName;
  ProgressCallback m_lProgressCallback = nullptr;
  std::int32_t m_lKillFlag = 0;
  std::int32_t m_lPercentDone = 0;
  qint32 m_eCompressionLevel = 2000;
  bool m_bProcessing = false;
  bool replaceExistingOutput_ = false;
  // The tag record behind the tag properties, each text as wide as its field.
  QString m_sTitle, m_sArtist, m_sAlbum, m_sYear, m_sComment;
  quint8 m_bTrack = 0;
  quint8 m_bGenre = 0;
};

// The progress hook: the codec library's callback carries no object, so the
// instance whose operation runs is kept here and every call is forwarded to
// it. Held as a guarded pointer: a destroyed instance is simply skipped.
void HookApeProgress(cMACAudioSimple *instance);
void ApeProgressCallback(std::int32_t value);

}  // namespace varelune
