#include "gateways/frame.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/mex_host.h"
#include "imagelib/zel.h"

namespace gateways {

Frame::Frame() { head_ = tov_ResourcesNew(&resources_, 0); }

bool Frame::failed(tov_Error* error) {
  if (error == nullptr) return false;
  head_ = error;
  return true;
}

void Frame::message(const char* text, int32_t argument) {
  message_ = text;
  argument_ = argument;
}

void Frame::finish() {
  tov_Error* released = tov_ResourcesFree(&resources_);
  if (head_ == nullptr) {
    head_ = released;
  } else {
    // After the whole failing chain, so that no record of it is lost.
    tov_Error* last = head_;
    while (last->next != nullptr) last = last->next;
    last->next = released;
  }
  if (head_ != nullptr) {
    // The text belongs to the bridge and the chain to us: copy the text into
    // host memory, which the host reclaims, and free the chain before
    // raising, since raising does not come back.
    const char* text = zel_PrintErrorStruct(head_, 0, 0);
    const std::size_t n = std::strlen(text);
    char* copy = static_cast<char*>(host::allocate(n + 1));
    std::memcpy(copy, text, n + 1);
    tov_ErrorFree(head_);
    head_ = nullptr;
    host::fail(copy);
  }
  if (message_ != nullptr) {
    if (argument_ == 0) host::fail(message_);
    char buffer[1000];
    std::snprintf(buffer, sizeof buffer, message_, argument_);
    host::fail(buffer);
  }
}

int32_t integer_argument(const host::Array* array) {
  return static_cast<int32_t>(std::trunc(host::value_at(array, 0)));
}

}  // namespace gateways
