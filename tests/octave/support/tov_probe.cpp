// Test support, never installed: reaches into the image library, its
// companion and the bridge as no shipped plug-in does.
//
//   tov_probe ("inject", NAME)   the next call of operation NAME fails
//   tov_probe ("disarm")         no injected failure is pending any more
//   s = tov_probe ("state")      [library companion bridge newLogicalStyle],
//                                1 where started
//   r = tov_probe ("random")     the bridge's generator state, 1-by-4 uint64
//   d = tov_probe ("image", X)   X as the bridge sees it:
//                                [type dimensionality orientation sizes...]
//   Y = tov_probe ("copy", X)    X through the bridge into a new forged
//                                image and back to the host
//   n = tov_probe ("array", C)   the number of images in cell array C
//   p = tov_probe ("predicates", X)  [IntScalar Scalar Vector CharString
//                                EmptyImage] of X
//   v = tov_probe ("integer", X) the integer a gateway reads from X
//   tov_probe ("message", TEXT, N)  records TEXT with argument N and ends
//                                through the frame
#include <cstdint>
#include <cstring>

#include "gateways/frame.h"
#include "host/mex_host.h"
#include "imagelib/tov.h"
#include "imagelib/tovio.h"
#include "imagelib/zel.h"

namespace {

host::Array* row(const double* values, int32_t n) {
  host::Array* out = host::create_double_matrix(1, n, false);
  for (int32_t i = 0; i < n; ++i) host::real_data(out)[i] = values[i];
  return out;
}

void describe(gateways::Frame& f, const host::Array* x, mxArray** slot) {
  tov_Image im = nullptr;
  if (f.failed(zel_mex2tov(x, &im, f.resources()))) return;
  int32_t type = 0, n = 0, orientation = 0;
  tov_IntArray* sizes = nullptr;
  if (f.failed(tov_ImageGetDataType(im, &type)) || f.failed(tov_ImageGetDimensionality(im, &n)) ||
      f.failed(tov_ImageGetOrientation(im, &orientation)) ||
      f.failed(tov_ImageGetDimensions(im, &sizes, f.resources())))
    return;
  double values[3 + tov_MAX_DIMENSIONALITY] = {double(type), double(n), double(orientation)};
  for (int32_t k = 0; k < n; ++k) values[3 + k] = sizes->values[k];
  *slot = row(values, 3 + n);
}

void copy(gateways::Frame& f, const host::Array* x, mxArray** slot) {
  tov_Image in = nullptr, out = nullptr;
  if (f.failed(zel_mex2tov(x, &in, f.resources())) || f.failed(zel_newtov(&out, f.resources())) ||
      f.failed(tov_ImageCopyProperties(in, out)) || f.failed(tov_ImageForge(out)))
    return;
  int32_t type = 0, pixels = 0;
  void *src = nullptr, *dst = nullptr;
  if (f.failed(tov_ImageGetDataType(in, &type)) || f.failed(tov_ImageGetSize(in, &pixels)) ||
      f.failed(tov__ImageGetData(in, &src)) || f.failed(tov__ImageGetData(out, &dst)))
    return;
  const std::size_t bytes = static_cast<std::size_t>(pixels) * static_cast<std::size_t>(tov_DataTypeSize(type));
  std::memcpy(dst, src, bytes);
  if (tov_DataTypeIsComplex(type)) {
    if (f.failed(tov__ImageGetImaginaryData(in, &src)) || f.failed(tov__ImageGetImaginaryData(out, &dst))) return;
    std::memcpy(dst, src, bytes);
  }
  f.failed(zel_tov2mex(out, slot));
}

void run(gateways::Frame& f, int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  char command[32] = {0};
  if (nrhs < 1 || !host::is_char(prhs[0])) return f.message("tov_probe: first argument must be a command");
  host::get_string(prhs[0], command, static_cast<int32_t>(sizeof command));
  const host::Array* x = nrhs > 1 ? prhs[1] : nullptr;
  if (std::strcmp(command, "state") == 0) {
    const double s[4] = {double(tov_IsInitialised()), double(tovio_IsInitialised()),
                         double(zel_IsInitialised()), double(newLogicalStyle)};
    plhs[0] = row(s, 4);
  } else if (std::strcmp(command, "random") == 0) {
    const int32_t lengths[2] = {1, 4};
    plhs[0] = host::create_numeric(2, lengths, mxUINT64_CLASS, false);
    std::memcpy(host::data(plhs[0]), zel_random_var.state, sizeof zel_random_var.state);
  } else if (std::strcmp(command, "image") == 0 && x != nullptr) {
    describe(f, x, &plhs[0]);
  } else if (std::strcmp(command, "copy") == 0 && x != nullptr) {
    copy(f, x, &plhs[0]);
  } else if (std::strcmp(command, "array") == 0 && x != nullptr) {
    tov_ImageArray images = nullptr;
    int32_t count = 0;
    if (f.failed(zel_mex2tovArray(x, &images, f.resources())) || f.failed(tov_ImageArrayGetCount(images, &count)))
      return;
    const double n = count;
    plhs[0] = row(&n, 1);
  } else if (std::strcmp(command, "predicates") == 0 && x != nullptr) {
    const double p[5] = {double(zel_mxIsIntScalar(x)), double(zel_mxIsScalar(x)), double(zel_mxIsVector(x)),
                         double(zel_mxIsCharString(x)), double(zel_mxIsEmptyImage(x))};
    plhs[0] = row(p, 5);
  } else if (std::strcmp(command, "integer") == 0 && x != nullptr) {
    const double v = gateways::integer_argument(x);
    plhs[0] = row(&v, 1);
  } else if (std::strcmp(command, "message") == 0 && nrhs == 3) {
    static char text[200];
    host::get_string(x, text, static_cast<int32_t>(sizeof text));
    f.message(text, static_cast<int32_t>(host::scalar(prhs[2])));
  } else {
    f.message("tov_probe: unknown command or missing argument");
  }
}

// Arming happens outside any frame, so that the probe's own release does
// not take the failure meant for the next plug-in called.
bool arm(int nrhs, const mxArray* prhs[]) {
  char command[32] = {0};
  if (nrhs < 1 || !host::is_char(prhs[0])) return false;
  host::get_string(prhs[0], command, static_cast<int32_t>(sizeof command));
  if (std::strcmp(command, "disarm") == 0) {
    tov__InjectFailure(nullptr);
    return true;
  }
  if (std::strcmp(command, "inject") != 0 || nrhs != 2) return false;
  char name[64] = {0};
  host::get_string(prhs[1], name, static_cast<int32_t>(sizeof name));
  tov__InjectFailure(name);
  return true;
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (arm(nrhs, prhs)) return;
  gateways::serve(run, nlhs, plhs, nrhs, prhs);
}
