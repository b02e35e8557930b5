/*
 * Loads the three audio libraries in a fixed order into one process-wide state, fills the shared
 * function table from the symbol list, and serves the 32-bit helper routines and the CD sync
 * callbacks. Every helper first checks the loaded flag, so before loadBassLibraries succeeds (or
 * after unloading) they return their failure value instead of calling a null pointer.
 * loadBassLibraries always begins and, on failure, ends with closeAll, so the state is either
 * fully loaded or fully empty. The sync callbacks run on the library's thread and only queue a
 * functor, and the receiver is read when that functor runs on the main thread.
 */
#include "common/modbass.h"

#include "platform/base/codepage.h"
#include "platform/shell/programfolder.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>

#include <dlfcn.h>
#include <array>
#include <cstring>

namespace varelune {

namespace {

// The order in which libraries are opened and their symbols resolved; closeAll walks it backwards.
constexpr std::array<BassLibraryId, 3> kLoadOrder = {BassLibraryId::Bass, BassLibraryId::BassEnc,
                                                     BassLibraryId::BassCD};

// The single state behind bass() and bassLibrariesLoaded(); handles are indexed by BassLibraryId.
struct LoadedLibraries {
  std::array<void *, 3> handles{};
  BassFunctions functions;
  // Set only after every library opened and every symbol resolved.
  bool loaded = false;
};

LoadedLibraries &libraries() {
  // A function-local static, made on first use and shared by every caller.
  static LoadedLibraries state;
  return state;
}

// Relies on the enum values being 0, 1 and 2, matching the three array slots.
void *&handleOf(LoadedLibraries &state, BassLibraryId library) {
  return state.handles[static_cast<std::size_t>(library)];
}

void closeAll(LoadedLibraries &state) {
  // In reverse order: BassEnc.Dll depends on Bass.Dll.
  for (auto it = kLoadOrder.rbegin(); it != kLoadOrder.rend(); ++it) {
    void *&handle = handleOf(state, *it);
    if (handle) dlclose(handle);
    handle = nullptr;
  }
  // The table goes back to all nulls, so stale pointers into closed libraries are never left
  // behind.
  state.functions = BassFunctions{};
  state.loaded = false;
}

// Status codes of loadBassLibraries.
enum LoadError { kMissingLibrary = 1, kMissingSymbol = 2 };

// Looks one symbol up in its library; the message names the first missing.
template <typename Pointer>
bool resolve(LoadedLibraries &state, BassLibraryId library, const char *symbol, Pointer &pointer,
             Status &status) {
  // Once a symbol is missing, every later lookup is skipped, so the message keeps the first one.
  if (!status.ok()) return false;
  void *address = dlsym(handleOf(state, library), symbol);
  if (!address) {
    // For example, a missing BASS_CD_Door gives "BassCD.Dll lacks the symbol BASS_CD_Door".
    status = Status::failure(
        kMissingSymbol, std::string(bassLibraryFileName(library)) + " lacks the symbol " + symbol);
    return false;
  }
  pointer = reinterpret_cast<Pointer>(address);
  return true;
}

// Hands a sync's notice to the main thread, where the receiver is read.
template <typename Notify>
void postToMainThread(Notify notify) {
  QCoreApplication *application = QCoreApplication::instance();
  // Without an application object there is no main thread loop, and the notice is dropped.
  if (!application) return;
  // The queued call runs the functor later in the application's thread, not inside the sync.
  QMetaObject::invokeMethod(application, std::move(notify), Qt::QueuedConnection);
}

// Read only by the queued functors, which run on the main thread.
CDSyncReceiver *receiver = nullptr;  // main thread only

}  // namespace

const char *bassLibraryFileName(BassLibraryId library) {
  switch (library) {
    case BassLibraryId::Bass:
      return "Bass.Dll";
    case BassLibraryId::BassEnc:
      return "BassEnc.Dll";
    case BassLibraryId::BassCD:
      return "BassCD.Dll";
  }
  // Reached only for a value outside the three enumerators.
  return "";
}

Status loadBassLibraries(const QString &folder) {
  LoadedLibraries &state = libraries();
  // Any earlier load is closed first, so calling this twice starts from nothing.
  closeAll(state);
  // The files are looked for as folder + "/" + name, for example "<folder>/BassEnc.Dll".
  const QString base = folder.isEmpty() ? programFolder() : folder;
  // Each library's symbols are resolved right after it is opened, so the
  // first fault met in loading order is the one named.
  Status status;
  for (BassLibraryId library : kLoadOrder) {
    const QString path = base + QLatin1Char('/') + QLatin1String(bassLibraryFileName(library));
    const QByteArray file = QFile::encodeName(path);
    // Kept mapped after dlclose: the tables a library keeps for the life of
    // the process stay reachable (the leak checker reports them otherwise).
    // Bound lazily: start-up resolves only the functions it calls.
    void *handle = dlopen(file.constData(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
      // dlerror may give null, hence the fallback text.
      const char *reason = dlerror();
      status = Status::failure(kMissingLibrary,
                               std::string(bassLibraryFileName(library)) +
                                   " cannot be loaded: " + (reason ? reason : "unknown reason"));
      break;
    }
    handleOf(state, library) = handle;
// Each list entry expands to a lookup guarded by its owner, so only the symbols of the library
// just opened are resolved in this pass.
#define VARELUNE_BASS_RESOLVE(owner, symbol) \
  if (BassLibraryId::owner == library)       \
    resolve(state, library, #symbol, state.functions.symbol, status);
    VARELUNE_BASS_SYMBOLS(VARELUNE_BASS_RESOLVE)
#undef VARELUNE_BASS_RESOLVE
    if (!status.ok()) break;
  }
  if (!status.ok()) {
    // Libraries already opened before the failure are closed again and the table cleared.
    closeAll(state);
    return status;
  }
  state.loaded = true;
  return status;
}

void unloadBassLibraries() {
  closeAll(libraries());
}

bool bassLibrariesLoaded() {
  return libraries().loaded;
}

const BassFunctions &bass() {
  return libraries().functions;
}

float BytesToSeconds(DWORD handle, DWORD position) {
  if (!bassLibrariesLoaded()) return -1.0f;
  // The 32-bit position is widened to the 64-bit argument with a zero high half.
  return bass().BASS_ChannelBytes2Seconds(handle, QWORD{position});
}

BOOL SetChannelPosition(DWORD handle, DWORD position) {
  if (!bassLibrariesLoaded()) return FALSE;
  return bass().BASS_ChannelSetPosition(handle, QWORD{position});
}

HSYNC SetChannelSync(DWORD handle, DWORD type, DWORD param, SYNCPROC *proc, DWORD user) {
  if (!bassLibrariesLoaded()) return 0;
  // The 32-bit user value is widened through uintptr_t and passed as the pointer argument.
  return bass().BASS_ChannelSetSync(handle, type, QWORD{param}, proc,
                                    reinterpret_cast<void *>(static_cast<std::uintptr_t>(user)));
}

HENCODE StartEncoder(DWORD handle, const std::vector<std::string> &argv) {
  // An empty vector would leave no program to start, so it is refused before building the list.
  if (!bassLibrariesLoaded() || argv.empty()) return 0;
  std::vector<const char *> pointers;
  pointers.reserve(argv.size() + 1);
  for (const std::string &arg : argv) pointers.push_back(arg.c_str());
  // The pointer list is ended with a null, and its pointers stay valid only while argv lives.
  pointers.push_back(nullptr);
  return bass().BASS_Encode_Start(handle, pointers.data(), 0, nullptr, nullptr);
}

Result<std::int32_t> MakeLong(std::int32_t low, std::int32_t high) {
  // Any high part in this range keeps the product inside 32 bits: 32767 * 65536 = 2147418112 and
  // -32768 * 65536 = -2147483648.
  if (high < -32768 || high > 32767)
    return Result<std::int32_t>::failure(kOverflowError, "Overflow");
  const std::int32_t shifted = high * 65536;
  // Only the low 16 bits of low are kept: low 0x12345 and high 1 give 0x10000 | 0x2345 = 0x12345.
  return Result<std::int32_t>::of(shifted | (low & 0xFFFF));
}

QString StringFromAnsiPointer(const char *address) {
  if (!address) return QString();
  const std::size_t length = std::strlen(address);
  // The empty text gives an empty string without a conversion.
  if (length == 0) return QString();
  return fromAnsi(QByteArray(address, static_cast<qsizetype>(length)));
}

void setCDSyncReceiver(CDSyncReceiver *newReceiver) {
  receiver = newReceiver;
}

CDSyncReceiver *cdSyncReceiver() {
  return receiver;
}

// The queued functor reads the receiver when it runs, so a receiver cleared in between gets
// nothing.
void TrackEndSync(HSYNC, DWORD channel, DWORD, void *) {
  postToMainThread([channel] {
    if (CDSyncReceiver *target = cdSyncReceiver()) target->PlayNextTrack(channel);
  });
}

// Same path as TrackEndSync, ending in CDError with the channel that fired.
void CDErrorSync(HSYNC, DWORD channel, DWORD, void *) {
  postToMainThread([channel] {
    if (CDSyncReceiver *target = cdSyncReceiver()) target->CDError(channel);
  });
}

}  // namespace varelune
