// Resource lists: everything an operation makes for a caller is registered
// on the caller's list and released with it, newest first.
#include <vector>

#include "imagelib/tov/internal.h"

struct tov_Resources {
  struct Entry {
    void* object;
    void (*release)(void*);
  };
  std::vector<Entry> entries;
};

namespace tov {

void keep(tov_Resources* resources, void* object, void (*release)(void*)) {
  try {
    resources->entries.push_back({object, release});
  } catch (...) {
    release(object);
    throw std::bad_alloc();
  }
}

}  // namespace tov

extern "C" {

tov_Error* tov_ResourcesNew(tov_Resources** resources, int32_t flags) {
  const char* op = "tov_ResourcesNew";
  if (tov_Error* e = tov__TakeInjectedFailure(op)) return e;
  if (resources == nullptr) return tov::fail(op, "no handle given");
  if (flags != 0) return tov::fail(op, "flags must be 0, not %d", flags);
  tov_Resources* list = new (std::nothrow) tov_Resources;
  if (list == nullptr) return tov::fail(op, "out of memory");
  *resources = list;
  return nullptr;
}

tov_Error* tov_ResourcesFree(tov_Resources** resources) {
  // An injected failure still releases the list: a failing release that
  // leaked would make the leak checker, not the test, report it.
  tov_Error* injected = tov__TakeInjectedFailure("tov_ResourcesFree");
  if (resources == nullptr || *resources == nullptr) return injected;
  tov_Resources* list = *resources;
  for (auto it = list->entries.rbegin(); it != list->entries.rend(); ++it) it->release(it->object);
  delete list;
  *resources = nullptr;
  return injected;
}

}  // extern "C"
