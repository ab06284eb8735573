// knotspectrum(in, knots, dim): Gaussian gridding of a periodic complex grid
// at real knots, in 2-D (dim = -1) or line by line along dim 0 or 1.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "fourier/gridding.h"
#include "fourier/gridding_plan.h"
#include "host/mex_host.h"

namespace {

// Host scratch, reclaimed by the host when the call ends.
void* scratch(std::size_t bytes, bool zeroed = false) {
  if (bytes == 0) return nullptr;
  void* p = zeroed ? host::allocate_zeroed(bytes, 1) : host::allocate(bytes);
  if (p == nullptr) host::fail("Out of memory.");
  return p;
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 3) host::fail("Usage: knotspectrum(in,knots,dim).");
  if (nlhs > 1) host::fail("Too many output arguments");
  const host::Array* in = prhs[0];
  const host::Array* knots = prhs[1];
  const host::Array* dim = prhs[2];
  if (host::class_id(in) != mxDOUBLE_CLASS) host::fail("Image of unexpected data type.");
  const host::Shape in_shape(in);
  if (in_shape.dimension_count() != 2) host::fail("Input image must be 2d");
  if (host::class_id(knots) != mxDOUBLE_CLASS) host::fail("Knots matrix needs to be doubles.");
  const host::Shape knots_shape(knots);
  if (knots_shape.dimension_count() != 2) host::fail("Knots matrix must be 2d");
  if (host::element_count(dim) != 1) host::fail("dim must be a scalar.");
  if (host::class_id(dim) != mxDOUBLE_CLASS) host::fail("dim needs to be of type double.");
  // Sparse arrays pass the class checks, but their data is not a full grid.
  if (host::is_sparse(in) || host::is_sparse(knots) || host::is_sparse(dim))
    host::fail("knotspectrum needs full arrays: convert sparse input with full().");

  const double* in_re = host::real_data(in);
  const double* in_im =
      host::is_complex(in)
          ? host::imag_data(in)
          : static_cast<const double*>(scratch(static_cast<std::size_t>(in_shape.element_count()) * sizeof(double), true));
  const double* knot_data = host::real_data(knots);
  const double dim_value = host::real_data(dim)[0];
  // Truncation toward zero is only defined for values inside the int32
  // range, and only -1, 0 and 1 name a mode (NaN fails this test too). It is
  // checked before any length is read, as the mode decides which are needed.
  if (!(dim_value > -2.0 && dim_value < 2.0)) host::fail("dim must be -1, 0 or 1.");
  const int32_t M0 = in_shape.length(0);
  const int32_t M1 = in_shape.length(1);
  const int32_t knot_rows = knots_shape.length(0);
  const int32_t knot_columns = knots_shape.length(1);

  const int32_t d = static_cast<int32_t>(dim_value);

  if (d == -1) {
    if (knot_rows != 2) host::fail("Knots matrix must be 2xN");
    host::Array* out = host::create_double_matrix(knot_columns, 1, true);
    plhs[0] = out;
    const int32_t N = knot_columns;
    const fourier::Plan plan = fourier::plan_2d(M0, M1, N);
    fourier::run_2d(plan, in_re, in_im, M0, M1, knot_data, N, host::real_data(out), host::imag_data(out),
                    scratch(plan.scratch_bytes));
    return;
  }

  const bool shared = knot_rows == 1 || knot_columns == 1;
  const int32_t linked_in = d == 0 ? M1 : M0;
  const int32_t linked_knots = d == 0 ? knot_columns : knot_rows;
  if (!shared && linked_knots != linked_in)
    host::fail("size of image and knots array does not match on linked dimension");
  const fourier::LinkedLayout layout = fourier::linked_layout(M0, M1, d, knot_rows, knot_columns);
  // Shared knots make a result of (knots) x (lines), which can outgrow the
  // 32-bit element count that every array here keeps to.
  if (static_cast<int64_t>(layout.out_rows) * layout.out_columns >
      std::numeric_limits<int32_t>::max())
    host::fail("Result too large: it must have fewer than 2^31 elements.");
  host::Array* out = host::create_double_matrix(layout.out_rows, layout.out_columns, true);
  plhs[0] = out;
  const fourier::Plan plan = fourier::plan_lines(layout);
  fourier::run_lines(plan, in_re, in_im, knot_data, layout, host::real_data(out), host::imag_data(out),
                     scratch(plan.scratch_bytes));
}
