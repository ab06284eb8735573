// tov__startup(flag): 1 starts the image library, its file-format companion
// and the bridge and keeps this plug-in loaded; 0 stops them and lets it go.
// Whether the plug-in is locked is the one record of whether they run.
#include <cmath>

#include "gateways/frame.h"
#include "gateways/version_probe.h"
#include "host/mex_host.h"
#include "imagelib/tov.h"
#include "imagelib/tovio.h"
#include "imagelib/zel.h"

namespace {

// Asks the host for its version by name, so that a test can stand in its
// own `version` function.
void probe_logical_style() {
  host::Array* result[1] = {nullptr};
  host::call_host(1, result, 0, nullptr, "version");
  char text[1024] = {0};
  if (result[0] != nullptr) host::get_string(result[0], text, 1023);
  newLogicalStyle = gateways::logical_style_from_version(text);
}

void shut_down(gateways::Frame& f) {
  if (!host::is_locked()) return;
  if (f.failed(zel_Exit()) || f.failed(tovio_Exit()) || f.failed(tov_Exit())) return;
  host::unlock();
}

void start_up(gateways::Frame& f) {
  if (host::is_locked()) {
    f.failed(tov_RandomSeed(&zel_random_var, 0));
    return;
  }
  if (f.failed(tov_Initialise()) || f.failed(tovio_Initialise()) || f.failed(zel_Initialise())) return;
  host::lock();
  probe_logical_style();
  f.failed(tov_RandomSeed(&zel_random_var, 0));
}

// Only an array with a first element has a flag to read; anything else
// (empty, cell, struct, handle, sparse) is neither 0 nor 1.
bool has_flag(const host::Array* a) {
  const bool readable = host::is_numeric(a) || host::is_char(a) || host::class_id(a) == mxLOGICAL_CLASS;
  return readable && !host::is_sparse(a) && !host::is_empty(a);
}

void run(gateways::Frame& f, int, mxArray*[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 1) return f.message("Need one argument.");
  if (!has_flag(prhs[0])) return f.message("Argument must be 0 or 1.");
  const double flag = std::trunc(host::value_at(prhs[0], 0));
  if (flag == 0) return shut_down(f);
  if (flag == 1) return start_up(f);
  f.message("Argument must be 0 or 1.");
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  gateways::serve(run, nlhs, plhs, nrhs, prhs);
}
