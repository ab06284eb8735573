// Error records: the public link first, so that a record and its tov_Error
// are the same address, then fixed text fields, so that a record needs one
// allocation and nothing that could throw.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "imagelib/tov/internal.h"

namespace {

struct ErrorRecord {
  tov_Error link;
  bool is_static;
  char operation[64];
  char reason[448];
};
static_assert(offsetof(ErrorRecord, link) == 0, "the link must be the record's first member");

// Stands in when the heap cannot hold one more record; never freed.
ErrorRecord out_of_memory = {{nullptr}, true, "tov_ErrorNew", "out of memory"};

ErrorRecord* as_record(const tov_Error* e) {
  return reinterpret_cast<ErrorRecord*>(const_cast<tov_Error*>(e));
}

tov_Error* make(const char* operation, const char* reason) {
  ErrorRecord* r = new (std::nothrow) ErrorRecord;
  if (r == nullptr) {
    out_of_memory.link.next = nullptr;
    return &out_of_memory.link;
  }
  r->link.next = nullptr;
  r->is_static = false;
  std::snprintf(r->operation, sizeof r->operation, "%s", operation != nullptr ? operation : "");
  std::snprintf(r->reason, sizeof r->reason, "%s", reason != nullptr ? reason : "");
  return &r->link;
}

}  // namespace

namespace tov {

tov_Error* fail(const char* operation, const char* format, ...) {
  char reason[sizeof(ErrorRecord::reason)];
  va_list args;
  va_start(args, format);
  std::vsnprintf(reason, sizeof reason, format, args);
  va_end(args);
  return make(operation, reason);
}

}  // namespace tov

extern "C" {

tov_Error* tov_ErrorNew(const char* operation, const char* reason) { return make(operation, reason); }

const char* tov_ErrorOperation(const tov_Error* record) {
  return record != nullptr ? as_record(record)->operation : "";
}

const char* tov_ErrorReason(const tov_Error* record) {
  return record != nullptr ? as_record(record)->reason : "";
}

void tov_ErrorFree(tov_Error* chain) {
  while (chain != nullptr) {
    ErrorRecord* r = as_record(chain);
    chain = chain->next;
    if (r->is_static)
      r->link.next = nullptr;
    else
      delete r;
  }
}

}  // extern "C"
