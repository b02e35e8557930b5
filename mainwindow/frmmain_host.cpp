// The encoder routines as the drivers call them: the options panel is read
// at the moment of the call and the work is the engine's.
#include "common/cmacaudiosimple.h"
#include "common/process.h"
#include "mainwindow/frmmain.h"

using StepResult = varelune::drivers::StepResult;

// Each generated method reads the options panel at the moment it is called and hands the options
// to the engine before delegating. A failing result sets runFailed_, and the result is returned
// unchanged.
#define VARELUNE_FORWARD_ENCODER(name)                                    \
  StepResult FrmMain::name(const QString &input, const QString &output) { \
    engine_.setOptions(readOptions());                                    \
    const StepResult result = engine_.name(input, output);                \
    if (!result.ok) runFailed_ = true;                                    \
    return result;                                                        \
  }

// Each line expands to one method, for example EncodeMp3 forwarding to engine_.EncodeMp3 with the
// same input and output.
VARELUNE_FORWARD_ENCODER(EncodeMp3)
VARELUNE_FORWARD_ENCODER(EncodeMpc)
VARELUNE_FORWARD_ENCODER(EncodeOgg)
VARELUNE_FORWARD_ENCODER(EncodeFlac)
VARELUNE_FORWARD_ENCODER(EncodeAac)
VARELUNE_FORWARD_ENCODER(EncodeShn)
VARELUNE_FORWARD_ENCODER(EncodeWv)
VARELUNE_FORWARD_ENCODER(EncodeTta)
VARELUNE_FORWARD_ENCODER(EncodeOfr)
VARELUNE_FORWARD_ENCODER(EncodePac)
VARELUNE_FORWARD_ENCODER(EncodeWma)
VARELUNE_FORWARD_ENCODER(DecodeToWav)
#undef VARELUNE_FORWARD_ENCODER

StepResult FrmMain::EncodeApe(const QString &input, const QString &output) {
  engine_.setOptions(readOptions());
  // APE cannot use the macro because the engine also needs the window's m_cMACAudio wrapper.
  const StepResult result = engine_.EncodeApe(*m_cMACAudio, input, output);
  if (!result.ok) runFailed_ = true;
  return result;
}

bool FrmMain::DecompressApe(const QString &apeFile, const QString &wavFile) {
  // The engine is bypassed here: both names are set on the wrapper before Decompress, which takes
  // no arguments.
  m_cMACAudio->setApeFileName(apeFile);
  m_cMACAudio->setWavFileName(wavFile);
  const bool made = m_cMACAudio->Decompress();
  if (!made) runFailed_ = true;
  return made;
}

int FrmMain::RunAndWait(const varelune::CommandLine &commandLine) {
  const varelune::ExitStatus status = varelune::RunAndWait(commandLine);
  // A process that never started gives -1 instead of its code field.
  return status.started() ? status.code : -1;
}
