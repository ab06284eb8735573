// The library's process-wide state: whether it is started, the failure
// seam for tests, the random generator and the boundary conditions.
#include <cstring>
#include <string>
#include <vector>

#include "imagelib/tov/internal.h"

namespace {

// Set only by tov_Initialise and cleared only by tov_Exit; tov::initialised and tov_IsInitialised
// read it.
bool started = false;

// Operations whose next call fails, each once; empty when the seam is idle.
std::vector<std::string> injected;

// Indexed by condition code; tov_BoundaryConditionName checks the code against tov_BOUNDARY_COUNT
// before it reads this table.
const char* const kBoundaryNames[tov_BOUNDARY_COUNT] = {"symmetric", "replicate", "circular",
                                                        "zero"};

struct BoundaryArray {
  int32_t count = 0;
  // Only the first count entries hold conditions; tov_GlobalBoundaryConditionGet keeps count from
  // 0 to tov_MAX_DIMENSIONALITY.
  int32_t conditions[tov_MAX_DIMENSIONALITY] = {};
};

// Advances x in place on each call, so repeated calls with one x yield a sequence of mixed words
// from a single seed.
uint64_t splitmix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Callers here pass 7 and 45; k must stay from 1 to 63, since a shift by 64 is undefined.
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

struct tov_BoundaryArrayRecord : BoundaryArray {};

namespace tov {

const char* const kNotInitialised = "the image library is not initialised: call tov__startup(1) first";

bool initialised() { return started; }

int32_t global_boundary() { return tov_BOUNDARY_SYMMETRIC; }

}  // namespace tov

extern "C" {

// A null name empties the queue; each other call adds one failure. If the queue cannot grow, it is
// emptied rather than throwing, which leaves the seam idle.
void tov__InjectFailure(const char* operation) {
  try {
    if (operation == nullptr)
      injected.clear();
    else
      injected.emplace_back(operation);
  } catch (const std::bad_alloc&) {
    injected.clear();
  }
}

// Removes only the first matching entry, so a name queued twice fails on two separate calls.
tov_Error* tov__TakeInjectedFailure(const char* operation) {
  if (injected.empty() || operation == nullptr) return nullptr;
  for (auto it = injected.begin(); it != injected.end(); ++it) {
    if (*it == operation) {
      injected.erase(it);
      return tov::fail(operation, "injected failure");
    }
  }
  return nullptr;
}

tov_Error* tov_Initialise(void) {
  if (tov_Error* e = tov__TakeInjectedFailure("tov_Initialise")) return e;
  started = true;
  return nullptr;
}

tov_Error* tov_Exit(void) {
  if (tov_Error* e = tov__TakeInjectedFailure("tov_Exit")) return e;
  started = false;
  return nullptr;
}

int32_t tov_IsInitialised(void) { return started ? 1 : 0; }

tov_Error* tov_RandomSeed(tov_Random* random, int32_t seed) {
  if (tov_Error* e = tov__TakeInjectedFailure("tov_RandomSeed")) return e;
  return tov::guard("tov_RandomSeed", [&]() -> tov_Error* {
    if (random == nullptr) return tov::fail("tov_RandomSeed", "no generator state given");
    // Sign-extended, so a seed of -1 starts x at 2^64 - 1, not at 2^32 - 1.
    uint64_t x = static_cast<uint64_t>(static_cast<int64_t>(seed));
    // The state words are filled in order from consecutive splitmix64 outputs.
    for (uint64_t& s : random->state) s = splitmix64(x);
    return nullptr;
  });
}

tov_Error* tov_RandomNext(tov_Random* random, uint64_t* value) {
  return tov::guard("tov_RandomNext", [&]() -> tov_Error* {
    if (random == nullptr || value == nullptr)
      return tov::fail("tov_RandomNext", "no generator state or result given");
    uint64_t* s = random->state;
    *value = rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return nullptr;
  });
}

tov_Error* tov_GlobalBoundaryConditionGet(tov_BoundaryArray* boundary, int32_t count,
                                          tov_Resources* resources) {
  const char* op = "tov_GlobalBoundaryConditionGet";
  if (tov_Error* e = tov__TakeInjectedFailure(op)) return e;
  return tov::guard(op, [&]() -> tov_Error* {
    if (boundary == nullptr || resources == nullptr)
      return tov::fail(op, "no result handle or resource list given");
    if (count < 0 || count > tov_MAX_DIMENSIONALITY)
      return tov::fail(op, "the count must be from 0 to %d (one entry per image dimension), not %d",
                       tov_MAX_DIMENSIONALITY, count);
    // If registering fails, tov::keep deletes the record and throws std::bad_alloc, so *boundary
    // is never set to a record that is gone.
    auto* b = new tov_BoundaryArrayRecord;
    b->count = count;
    for (int32_t k = 0; k < count; ++k) b->conditions[k] = tov::global_boundary();
    // The record lives until the list is freed; the handle is invalid after tov_ResourcesFree.
    tov::keep(resources, b, [](void* p) { delete static_cast<tov_BoundaryArrayRecord*>(p); });
    *boundary = b;
    return nullptr;
  });
}

tov_Error* tov_BoundaryArrayGetCount(tov_BoundaryArray boundary, int32_t* count) {
  return tov::guard("tov_BoundaryArrayGetCount", [&]() -> tov_Error* {
    if (boundary == nullptr || count == nullptr)
      return tov::fail("tov_BoundaryArrayGetCount", "no boundary array or result given");
    *count = boundary->count;
    return nullptr;
  });
}

tov_Error* tov_BoundaryArrayGet(tov_BoundaryArray boundary, int32_t index, int32_t* condition) {
  const char* op = "tov_BoundaryArrayGet";
  return tov::guard(op, [&]() -> tov_Error* {
    if (boundary == nullptr || condition == nullptr)
      return tov::fail(op, "no boundary array or result given");
    // Checked against count, not the table's capacity; for example, index 2 fails when count is 2.
    if (index < 0 || index >= boundary->count)
      return tov::fail(op, "index %d is outside the array of %d entries", index, boundary->count);
    *condition = boundary->conditions[index];
    return nullptr;
  });
}

const char* tov_BoundaryConditionName(int32_t condition) {
  // Out-of-range codes give null, not an error record.
  if (condition < 0 || condition >= tov_BOUNDARY_COUNT) return nullptr;
  return kBoundaryNames[condition];
}

}  // extern "C"
