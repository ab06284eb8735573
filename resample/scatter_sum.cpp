// scatter_sum(in, transx, transy): adds every pixel of a 2-D image into a new
// image at its own translated position, rounded to whole pixels. The usage
// text names the function the toolbox calls it through.
#include "host/mex_host.h"
#include "resample/scatter_sum_kernel.h"

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 3) host::fail("Usage: pre_scatter_sum(in, transx, transy).");
  if (nlhs > 1) host::fail("Too many output arguments");
  // Each argument is examined completely before the next one.
  const host::Shape in_shape(prhs[0]);
  if (in_shape.dimension_count() != 2) host::fail("2D image expected.");
  if (host::class_id(prhs[0]) != mxDOUBLE_CLASS) host::fail("Image of unexpected data type.");
  const host::Shape transx_shape(prhs[1]);
  if (transx_shape.dimension_count() != 2) host::fail("2D image expected.");
  if (host::class_id(prhs[1]) != mxDOUBLE_CLASS) host::fail("Image of unexpected data type.");
  const host::Shape transy_shape(prhs[2]);
  if (transy_shape.dimension_count() != 2) host::fail("2D image expected.");
  if (host::class_id(prhs[2]) != mxDOUBLE_CLASS) host::fail("Image of unexpected data type.");
  const host::Array* in = prhs[0];
  const host::Array* transx = prhs[1];
  const host::Array* transy = prhs[2];
  for (int32_t d = 0; d < 2; ++d) {
    if (in_shape.length(d) != transx_shape.length(d) || in_shape.length(d) != transy_shape.length(d))
      host::fail("Image sizes do not match.");
  }
  if (host::is_sparse(in) || host::is_sparse(transx) || host::is_sparse(transy))
    host::fail("scatter_sum needs full arrays: convert sparse input with full().");

  const int32_t M = in_shape.rows();
  const int32_t N = in_shape.length(1);
  host::Array* out = host::create_numeric_like(in_shape, mxDOUBLE_CLASS, false);
  plhs[0] = out;
  resample::scatter_sum(host::real_data(in), host::real_data(transx), host::real_data(transy), M, N,
                        host::real_data(out));
}
