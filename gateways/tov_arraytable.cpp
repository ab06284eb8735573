// out = tov_arraytable(pos, x, {img1, ..., imgK}, method): every pixel reads
// the table of K images at its own position, interpolated along the stack.
#include <cstdint>

#include "gateways/frame.h"
#include "host/mex_host.h"
#include "imagelib/tov.h"
#include "imagelib/zel.h"

namespace {

struct Method {
  const char* name;
  int32_t code;
};

const Method kMethods[] = {
    {"default", 0}, {"bspline", 1}, {"4-cubic", 2}, {"3-cubic", 3},
    {"bilinear", 4}, {"linear", 4},  {"zoh", 5},
};

// Letter case folded in ASCII only, so that no process locale changes
// which names match.
bool same_name(const char* a, const char* b) {
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (fold(*a) != fold(*b)) return false;
  return *a == *b;
}

void run(gateways::Frame& f, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 4) return f.message("Wrong number of input arguments.");
  if (nlhs > 1) return f.message("Wrong number of output arguments.");
  tov_Image in = nullptr;
  if (f.failed(zel_mex2tov(prhs[0], &in, f.resources()))) return;
  tov_Image out = nullptr;
  if (f.failed(zel_newtov(&out, f.resources()))) return;

  tov_FloatArray* positions = nullptr;
  if (!host::is_empty(prhs[1])) {
    if (!zel_mxIsVector(prhs[1])) return f.message("Argument %d should be a real vector.", 2);
    const int32_t n = host::element_count(prhs[1]);
    if (f.failed(tov_FloatArrayNew(&positions, n, 0.0, f.resources()))) return;
    for (int32_t i = 0; i < n; ++i) positions->values[i] = host::value_at(prhs[1], i);
  }

  tov_ImageArray images = nullptr;
  if (f.failed(zel_mex2tovArray(prhs[2], &images, f.resources()))) return;

  int32_t method = 0;
  if (!host::is_empty(prhs[3])) {
    if (!zel_mxIsCharString(prhs[3])) return f.message("Argument %d should be a string.", 4);
    char name[50];
    host::get_string(prhs[3], name, sizeof name);
    const Method* found = nullptr;
    for (const Method& m : kMethods)
      if (found == nullptr && same_name(name, m.name)) found = &m;
    if (found == nullptr) return f.message("Argument %d is invalid string.", 4);
    method = found->code;
  }

  if (f.failed(tov_ImageArrayLUT(in, out, positions, images, method))) return;
  // Slot 1 exists even when no output was requested; it becomes ans.
  f.failed(zel_tov2mex(out, &plhs[0]));
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  gateways::serve(run, nlhs, plhs, nrhs, prhs);
}
