// The file-format companion of the image library: for now only its start
// and stop, which keep a state of their own like the library's.
#include "imagelib/tovio.h"

namespace {

bool started = false;

}  // namespace

extern "C" {

tov_Error* tovio_Initialise(void) {
  if (tov_Error* e = tov__TakeInjectedFailure("tovio_Initialise")) return e;
  started = true;
  return nullptr;
}

tov_Error* tovio_Exit(void) {
  if (tov_Error* e = tov__TakeInjectedFailure("tovio_Exit")) return e;
  started = false;
  return nullptr;
}

int32_t tovio_IsInitialised(void) { return started ? 1 : 0; }

}  // extern "C"
