#pragma once

#include <cdio/logging.h>

namespace varelune::audio::cdio {

// libcdio's default log level; loads libcdio, as its functions do on their
// first call (cdioondemand.cpp links them in place of the library's).
void setLogLevel(cdio_log_level_t level);

}  // namespace varelune::audio::cdio
