// Linked into libDiscora.so only: loading the library gives its controls
// their dialogs.
#include "discora/dialogs/widgetdialogs.h"

namespace {

const bool installed = [] {
  varelune::discora::installWidgetDialogs();
  return true;
}();

}  // namespace
