// The frame every library gateway runs in: one resource list per call, an
// error chain, and a message with the number of the argument it concerns.
//
//   extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
//     gateways::serve(work, nlhs, plhs, nrhs, prhs);   // work stops at its first failure
//   }
//
// finish() releases the list first and adds any failure of that release to
// the chain; then a library failure is raised as the chain's text (it wins
// over a message), else a recorded message, else the call returns. The frame
// owns no heap memory, so raising (which may leave by a long jump) loses
// nothing.
#pragma once

#include <cstdint>

#include "host/mex_host.h"
#include "imagelib/tov.h"

namespace gateways {

class Frame {
 public:
  Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  // False when the resource list could not be made: skip the work.
  bool started() const { return head_ == nullptr; }
  tov_Resources* resources() const { return resources_; }

  // Records `error` when it is a failure and says so: the work must stop.
  bool failed(tov_Error* error);
  // Records a message; a nonzero `argument` replaces its "%d".
  void message(const char* text, int32_t argument = 0);

  void finish();

 private:
  tov_Resources* resources_ = nullptr;
  tov_Error* head_ = nullptr;
  const char* message_ = nullptr;
  int32_t argument_ = 0;
};

// A gateway's work inside the frame: started, then finished.
using Work = void (*)(Frame& f, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
inline void serve(Work work, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  Frame frame;
  if (frame.started()) work(frame, nlhs, plhs, nrhs, prhs);
  frame.finish();
}

// The value of an argument the bridge has accepted as an integer scalar
// (so whole and within 32 bits), read by its class.
int32_t integer_argument(const host::Array* array);

}  // namespace gateways
