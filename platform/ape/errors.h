#pragma once

// Result codes of the APE codec library, as its callers test them.
namespace varelune::ape {

enum ErrorCode : int {
  kSuccess = 0,
  kErrorIoRead = 1000,
  kErrorIoWrite = 1001,
  kErrorInvalidInputFile = 1002,
  kErrorInvalidOutputFile = 1003,
  kErrorInputFileTooLarge = 1004,
  kErrorUnsupportedBitDepth = 1005,
  kErrorUnsupportedSampleRate = 1006,
  kErrorUnsupportedChannelCount = 1007,
  kErrorInputFileTooSmall = 1008,
  kErrorInvalidChecksum = 1009,
  kErrorDecompressingFrame = 1010,
  kErrorInvalidFunctionParameter = 1012,
  kErrorUnsupportedFileType = 1013,
  kErrorUnsupportedFileVersion = 1014,
  kErrorInsufficientMemory = 2000,
  kErrorUserStoppedProcessing = 4000,
  kErrorBadParameter = 5000,
  kErrorUndefined = -1,
};

}  // namespace varelune::ape
