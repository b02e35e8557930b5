// libcdio's functions that the CD library calls, loaded on their first call
// instead of when the program loads the audio libraries at start-up: only the
// CD window reads discs. Linked in place of libcdio's libraries; each
// function is named once, in the list below, and its signature is checked
// against libcdio's own declaration.
#include "platform/audio/cdioondemand.h"

#include <cdio/cdio.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include "platform/base/ondemand.h"

namespace {

// Indexes both kFileNames and the handle slots in symbol. Each row of the function table names the
// library that exports its function, and that decides which file is opened for it.
enum Library { Cdio, Cdda, Paranoia, kLibraryCount };

// The file names of the libraries built against (the build names them), so
// that the same ABI is loaded.
constexpr const char *kFileNames[kLibraryCount] = {VARELUNE_CDIO_SONAME, VARELUNE_CDDA_SONAME,
                                                   VARELUNE_PARANOIA_SONAME};

// Resolves name in the given library by passing onDemandSymbol that library's file name and its
// handle slot. Because the slots are static, every function from the same library shares one slot
// across all calls.
void *symbol(Library library, const char *name) {
  // One slot per library, all starting null.
  static void *handles[kLibraryCount] = {};
  return varelune::base::onDemandSymbol(kFileNames[library], handles[library], name);
}

}  // namespace

// X(library, result, name, (parameters), (arguments))
#define VARELUNE_CDIO_FUNCTIONS(X)                                                                \
  X(Cdio, CdIo_t *, cdio_open, (const char *psz_source, driver_id_t driver_id),                   \
    (psz_source, driver_id))                                                                      \
  X(Cdio, CdIo_t *, cdio_open_cue, (const char *cue_name), (cue_name))                            \
  X(Cdio, void, cdio_destroy, (CdIo_t * p_cdio), (p_cdio))                                        \
  X(Cdio, track_t, cdio_get_first_track_num, (const CdIo_t *p_cdio), (p_cdio))                    \
  X(Cdio, track_t, cdio_get_num_tracks, (const CdIo_t *p_cdio), (p_cdio))                         \
  X(Cdio, driver_return_code_t, cdio_get_last_session, (CdIo_t * p_cdio, lsn_t * i_last_session), \
    (p_cdio, i_last_session))                                                                     \
  X(Cdio, lsn_t, cdio_get_track_lsn, (const CdIo_t *p_cdio, track_t i_track), (p_cdio, i_track))  \
  X(Cdio, track_format_t, cdio_get_track_format, (const CdIo_t *p_cdio, track_t i_track),         \
    (p_cdio, i_track))                                                                            \
  X(Cdio, driver_return_code_t, cdio_read_audio_sectors,                                          \
    (const CdIo_t *p_cdio, void *p_buf, lsn_t i_lsn, uint32_t i_blocks),                          \
    (p_cdio, p_buf, i_lsn, i_blocks))                                                             \
  X(Cdda, cdrom_drive_t *, cdio_cddap_identify_cdio,                                              \
    (CdIo_t * p_cdio, int messagedest, char **ppsz_messages),                                     \
    (p_cdio, messagedest, ppsz_messages))                                                         \
  X(Cdda, int, cdio_cddap_open, (cdrom_drive_t * d), (d))                                         \
  X(Cdda, bool, cdio_cddap_close_no_free_cdio, (cdrom_drive_t * d), (d))                          \
  X(Paranoia, cdrom_paranoia_t *, cdio_paranoia_init, (cdrom_drive_t * d), (d))                   \
  X(Paranoia, void, cdio_paranoia_free, (cdrom_paranoia_t * p), (p))                              \
  X(Paranoia, void, cdio_paranoia_modeset, (cdrom_paranoia_t * p, int mode_flags),                \
    (p, mode_flags))                                                                              \
  X(Paranoia, lsn_t, cdio_paranoia_seek, (cdrom_paranoia_t * p, int32_t seek, int whence),        \
    (p, seek, whence))                                                                            \
  X(Paranoia, int16_t *, cdio_paranoia_read_limited,                                              \
    (cdrom_paranoia_t * p, void (*callback)(long int, paranoia_cb_mode_t), int max_retries),      \
    (p, callback, max_retries))

// Each row becomes an extern "C" definition with libcdio's own name and parameters, so callers
// link to it rather than to the library. The static local looks the symbol up on the first call
// only and reuses the pointer after that. decltype(&name) takes the type from libcdio's header,
// and a row whose parameters differ from that header redeclares a C function with another type,
// which the compiler rejects.
#define VARELUNE_CDIO_FORWARD(library, result, name, parameters, arguments)             \
  extern "C" result name parameters {                                                   \
    static const auto real = reinterpret_cast<decltype(&name)>(symbol(library, #name)); \
    return real arguments;                                                              \
  }
// Expands the table through the forwarder, giving one definition per row.
VARELUNE_CDIO_FUNCTIONS(VARELUNE_CDIO_FORWARD)
#undef VARELUNE_CDIO_FORWARD

namespace varelune::audio::cdio {

// cdio_loglevel_default is a variable, not a function, so its address is looked up and the new
// level is written through it into libcdio's own copy.
void setLogLevel(cdio_log_level_t level) {
  // The address is looked up on the first call only.
  static auto *const variable =
      static_cast<cdio_log_level_t *>(symbol(Cdio, "cdio_loglevel_default"));
  *variable = level;
}

}  // namespace varelune::audio::cdio
