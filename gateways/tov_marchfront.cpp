// [out1, out2, out3] = tov_marchfront(in, mask, seed, type, opt, seedprop, timeprop):
// the image library's fast marching, plane wave (type 0) or spherical wave
// (type 1); type 2 returns the outputs unmarched. Output 1 is zero wherever
// the mask is not 1.
#include <cstdint>

#include "gateways/frame.h"
#include "host/mex_host.h"
#include "imagelib/tov.h"
#include "imagelib/zel.h"

namespace {

// Messages shared by several argument checks below; the border messages also come back from
// border_message.
const char* const kSfloat = "?th argument of wrong data type: should be tovimage of type sfloat.";
const char* const kBin8 = "wrong data type: should be tovimage of type bin8";
const char* const kMaskBorder = "not all boundary elements in the mask image are zero";
const char* const kSeedBorder = "not all boundary elements in the seed image are zero";

// The first nonzero border byte of the mask or the seed, mask first at each
// offset, in the documented scan order; null when both borders are zero.
const char* border_message(int32_t n, const int32_t* s, const int32_t* d, int64_t count,
                           const uint8_t* m, const uint8_t* sd) {
  // Checks offset o together with its mirror count - 1 - o, so one pass covers both opposite
  // faces. Example: a 4-by-3 image with strides 1 and 4 (count 12) at o = 2 checks pixel 2, where
  // y = 0, and pixel 9, where y = 2.
  auto test = [&](int64_t o) -> const char* {
    if (m[o] != 0 || m[count - 1 - o] != 0) return kMaskBorder;
    if (sd[o] != 0 || sd[count - 1 - o] != 0) return kSeedBorder;
    return nullptr;
  };
  // In 2-D, walking axis k from offset 0 gives one edge, and the mirror gives the opposite edge.
  // Axis 0 gives the top and bottom rows, and axis 1 gives the left and right columns.
  if (n == 2) {
    for (int k = 0; k < 2; ++k)
      for (int64_t i = 0; i < d[k]; ++i)
        if (const char* message = test(i * s[k])) return message;
    return nullptr;
  }
  // In 3-D, each pair of axes spans the face where the third coordinate is 0, and the mirror gives
  // the face where it is last. The three pairs cover all six faces.
  const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (const auto& pair : pairs) {
    const int a = pair[0], b = pair[1];
    for (int64_t i = 0; i < d[a]; ++i)
      for (int64_t j = 0; j < d[b]; ++j)
        if (const char* message = test(i * s[a] + j * s[b])) return message;
  }
  return nullptr;
}

// Checks run in a fixed order: inputs, shape, data types, borders, then the optional images. The
// march runs only after every check passes.
void run(gateways::Frame& f, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 7) return f.message("Wrong number of input arguments.");
  if (nlhs != 3) return f.message("Wrong number of output arguments.");
  // Every image and array made below is registered on this list and dies with it.
  tov_Resources* list = f.resources();
  tov_Image in = nullptr, mask = nullptr, seed = nullptr;
  if (f.failed(zel_mex2tov(prhs[0], &in, list))) return;
  if (f.failed(zel_mex2tov(prhs[1], &mask, list))) return;
  if (f.failed(zel_mex2tov(prhs[2], &seed, list))) return;
  if (!zel_mxIsIntScalar(prhs[3])) return f.message("Argument %d should be an integer scalar.", 4);
  const int32_t type = gateways::integer_argument(prhs[3]);
  tov_Image optional[3] = {nullptr, nullptr, nullptr};  // opt, seedprop, timeprop
  // An empty argument leaves its slot null, which the library reads as "not given".
  for (int k = 0; k < 3; ++k)
    if (!zel_mxIsEmptyImage(prhs[4 + k]) && f.failed(zel_mex2tov(prhs[4 + k], &optional[k], list))) return;
  tov_Image opt = optional[0], seedprop = optional[1], timeprop = optional[2];

  tov_IntArray* strides = nullptr;
  tov_IntArray* sizes = nullptr;
  int32_t n = 0, count = 0;
  if (f.failed(tov_ImageGetStride(in, &strides, list))) return;
  if (f.failed(tov_ImageGetDimensions(in, &sizes, list))) return;
  if (f.failed(tov_ImageGetDimensionality(in, &n))) return;
  if (f.failed(tov_ImageGetSize(in, &count))) return;
  // The library's fast marching works only on 2-D or 3-D grids.
  if (n < 2 || n > 3) return f.message("dimensionality not supported", 1);
  if (f.failed(tov_ImagesCompareTwo(in, mask, 39, 0))) return;
  if (f.failed(tov_ImagesCompareTwo(in, seed, 39, 0))) return;

  int32_t data_type = 0;
  if (f.failed(tov_ImageGetDataType(in, &data_type))) return;
  if (data_type != tov_DATATYPE_SFLOAT) return f.message(kSfloat, 1);
  if (f.failed(tov_ImageGetDataType(mask, &data_type))) return;
  if (data_type != tov_DATATYPE_BIN8) return f.message(kBin8, 2);
  if (f.failed(tov_ImageGetDataType(seed, &data_type))) return;
  if (data_type != tov_DATATYPE_BIN8) return f.message(kBin8, 3);

  // The library needs forged, writable sfloat outputs of in's sizes. Forging zero-fills them, so
  // with type 2 they come back as zeros.
  tov_Image out[3] = {nullptr, nullptr, nullptr};
  for (tov_Image& o : out) {
    if (f.failed(zel_newtov(&o, list))) return;
    if (f.failed(tov_ImageCopyProperties(in, o))) return;
    if (f.failed(tov_ImageSetDataType(o, tov_DATATYPE_SFLOAT))) return;
    if (f.failed(tov_ImageForge(o))) return;
  }

  void* mask_data = nullptr;
  void* seed_data = nullptr;
  if (f.failed(tov__ImageGetData(mask, &mask_data))) return;
  if (f.failed(tov__ImageGetData(seed, &seed_data))) return;
  // Also kept for the masking of output 1 at the end.
  const auto* m = static_cast<const uint8_t*>(mask_data);
  if (const char* message = border_message(n, strides->values, sizes->values, count, m,
                                           static_cast<const uint8_t*>(seed_data)))
    return f.message(message);

  // Either both are given or neither is.
  if ((seedprop == nullptr) != (timeprop == nullptr))
    return f.message("seedprop as well timeprop should be supplied simultaous or not", 6);
  if (seedprop != nullptr) {
    if (f.failed(tov_ImagesCompareTwo(in, seedprop, 39, 0))) return;
    if (f.failed(tov_ImageGetDataType(seedprop, &data_type))) return;
    if (data_type != tov_DATATYPE_SFLOAT) return f.message(kSfloat, 6);
    if (f.failed(tov_ImagesCompareTwo(in, timeprop, 39, 0))) return;
    if (f.failed(tov_ImageGetDataType(timeprop, &data_type))) return;
    if (data_type != tov_DATATYPE_SFLOAT) return f.message(kSfloat, 7);
  }

  // An invalid type is refused only here, after the outputs have been made.
  if (type == 0) {
    if (f.failed(tov_FastMarching_PlaneWave(in, mask, seed, opt, seedprop, timeprop, out[0], out[1], out[2])))
      return;
  } else if (type == 1) {
    if (f.failed(tov_FastMarching_SphericalWave(in, mask, seed, opt, seedprop, timeprop, out[0], out[1],
                                                out[2])))
      return;
  } else if (type != 2) {
    return f.message("type invalid: should be value between 0-2", 4);
  }

  // Pixels outside the mask would otherwise keep the library's +Inf for unreached pixels. Any mask
  // byte other than 1 sets them to 0 here.
  void* time_data = nullptr;
  if (f.failed(tov__ImageGetData(out[0], &time_data))) return;
  auto* time = static_cast<float*>(time_data);
  for (int32_t i = 0; i < count; ++i)
    if (m[i] != 1) time[i] = 0.0f;

  for (int k = 0; k < 3; ++k)
    if (f.failed(zel_tov2mex(out[k], &plhs[k]))) return;
}

}  // namespace

// The entry point the host calls; it passes the work to gateways::serve, which runs `run` with a
// Frame.
extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  gateways::serve(run, nlhs, plhs, nrhs, prhs);
}
