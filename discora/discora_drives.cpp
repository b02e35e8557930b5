// The drive members: the CD-ROM letters, the volume serial and the TOC read
// through the reader the interface setting names.
#include "discora/discora.h"
#include "discora/discsource.h"
#include "discora/librarystate.h"

namespace varelune::discora {

namespace {

// The drive of a DriveLetter text: its first character after the blanks,
// and a colon ("E:\" and " e " give "E:" and "e:").
QString driveOf(const QString &driveLetter) {
  return trimSpaces(driveLetter).left(1) + u':';
}

}  // namespace

HRESULT Discora::GetCdRoms(Bstr *result) {
  if (!result) return com::E_POINTER;
  const std::shared_ptr<DiscSource> source = discSource();
  QString letters;
  for (char16_t letter = u'c'; letter <= u'z'; ++letter) {
    if (source->isCdRom(QChar(letter))) letters += QChar(letter) + QStringLiteral("|");
  }
  *result = letters;
  return com::S_OK;
}

HRESULT Discora::GetMediaInfo(const Bstr &DriveLetter, Bstr *result) {
  if (!result) return com::E_POINTER;
  libraryState().currentDrive = driveOf(DriveLetter);
  const auto volume = discSource()->volumeInformation(libraryState().currentDrive);
  result->clear();
  if (volume && volume->fileSystemName.left(4) == QLatin1String("CDFS")) {
    *result = QString::number(volume->serialNumber, 16).toUpper().rightJustified(8, u'0');
  }
  return com::S_OK;
}

HRESULT Discora::GetMediaTOC(const Bstr &DriveLetter, Bstr *result) {
  if (!result) return com::E_POINTER;
  result->clear();
  LibraryState &state = libraryState();
  state.currentDrive = driveOf(DriveLetter);
  const std::shared_ptr<DiscSource> source = discSource();
  const std::int32_t chosen = state.currentInterface;
  // AUTO tries the readers in turn; the first that reads the disc ends the
  // search, even with an empty TOC.
  for (const uCDDBIfc kind : {SPTI, ASPI, MCI}) {
    if (chosen != AUTO && chosen != kind) continue;
    std::unique_ptr<TocReader> reader = source->createReader(kind);
    if (!reader || !reader->InitMediaToc(state.currentDrive)) continue;
    *result = reader->GetTOC();
    cdText_ = kind == MCI ? QString() : reader->GetTEXT();
    break;
  }
  return com::S_OK;
}

}  // namespace varelune::discora
