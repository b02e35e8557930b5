/*
 * Gives each thread its own LibraryState, created on that thread's first call.
 */
#include "discora/librarystate.h"

namespace varelune::discora {

LibraryState &libraryState() {
  thread_local LibraryState state;
  return state;
}

}  // namespace varelune::discora
