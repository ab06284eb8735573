// [out1, out2, out3] = tov_crest(in, connectivity, maxDepth, maxSize): the
// image library's upper envelope of `in`. Only the outputs the caller asks
// for are made; the first always is, so that a call without outputs still
// leaves its result in ans.
#include "gateways/frame.h"
#include "host/mex_host.h"
#include "imagelib/tov.h"
#include "imagelib/zel.h"

namespace {

void run(gateways::Frame& f, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 4) return f.message("Wrong number of input arguments.");
  if (nlhs > 3) return f.message("Wrong number of output arguments.");
  tov_Image in = nullptr;
  if (f.failed(zel_mex2tov(prhs[0], &in, f.resources()))) return;
  const int made = nlhs > 1 ? nlhs : 1;
  tov_Image out[3] = {nullptr, nullptr, nullptr};
  for (int k = 0; k < made; ++k)
    if (f.failed(zel_newtov(&out[k], f.resources()))) return;
  if (!zel_mxIsIntScalar(prhs[1])) return f.message("Argument %d should be an integer scalar.", 2);
  const int32_t connectivity = gateways::integer_argument(prhs[1]);
  if (!zel_mxIsScalar(prhs[2])) return f.message("Argument %d should be a real scalar.", 3);
  const double max_depth = host::value_at(prhs[2], 0);
  if (!zel_mxIsIntScalar(prhs[3])) return f.message("Argument %d should be an integer scalar.", 4);
  const int32_t max_size = gateways::integer_argument(prhs[3]);
  if (f.failed(tov_UpperEnvelope(in, out[0], out[1], out[2], connectivity, max_depth, max_size))) return;
  for (int k = 0; k < made; ++k)
    if (f.failed(zel_tov2mex(out[k], &plhs[k]))) return;
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  gateways::serve(run, nlhs, plhs, nrhs, prhs);
}
