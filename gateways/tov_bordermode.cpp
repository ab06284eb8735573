// tov_bordermode(n): the image library's global boundary condition, once per
// image dimension, as a 1-by-n cell array of names.
#include "gateways/frame.h"
#include "host/mex_host.h"
#include "imagelib/tov.h"
#include "imagelib/zel.h"

namespace {

void run(gateways::Frame& f, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 1) return f.message("Wrong number of input arguments.");
  if (nlhs > 1) return f.message("Wrong number of output arguments.");
  if (!zel_mxIsIntScalar(prhs[0])) return f.message("Argument %d should be an integer scalar.", 1);
  const int32_t count = gateways::integer_argument(prhs[0]);
  tov_BoundaryArray boundary = nullptr;
  if (f.failed(tov_GlobalBoundaryConditionGet(&boundary, count, f.resources()))) return;
  f.failed(zel_2mex_boundaryarray(boundary, &plhs[0]));
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  gateways::serve(run, nlhs, plhs, nrhs, prhs);
}
