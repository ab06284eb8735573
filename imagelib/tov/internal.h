// What the sources of the image library share and nothing outside it sees:
// the image record, error construction, the guard every public operation
// runs in, and typed access to pixel data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "imagelib/tov.h"

struct tov_ImageRecord {
  int32_t type = 0;             // 0 until a data type is set
  int32_t dimensionality = -1;  // -1 until sizes are given
  int32_t sizes[tov_MAX_DIMENSIONALITY] = {};
  int32_t orientation = 0;  // of a 1-D image: 0 column, 1 row
  int32_t pixels = 0;       // product of the sizes, once given
  void* real = nullptr;     // pixel 0; null until forged or viewed
  void* imaginary = nullptr;
  void* owned = nullptr;  // the allocation made by tov_ImageForge
  bool read_only = false;

  bool has_sizes() const { return dimensionality >= 0; }
  bool forged() const { return real != nullptr; }
};

namespace tov {

// A new error record "operation: reason", the reason formatted printf-style.
tov_Error* fail(const char* operation, const char* format, ...) __attribute__((format(printf, 2, 3)));

bool initialised();
extern const char* const kNotInitialised;

// Runs `body` (returning tov_Error*) for a public operation: refuses the
// call outside start and stop, and turns an exhausted heap into an error
// record, so that no exception ever leaves the library.
template <class Body>
tov_Error* guard(const char* operation, Body body) {
  if (!initialised()) return fail(operation, "%s", kNotInitialised);
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return fail(operation, "out of memory");
  }
}

// Registers `object` on `resources`, to be released by `release` with it.
// Throws std::bad_alloc when the list cannot grow (after releasing object).
void keep(tov_Resources* resources, void* object, void (*release)(void*));

// The global boundary condition (one of the tov_BOUNDARY_ codes).
int32_t global_boundary();

// "3x4x5" for sizes, "0-D" for none, into `text` of `size` bytes.
void format_sizes(const tov_ImageRecord& image, char* text, std::size_t size);

// Checks that operations share; each returns null or an error record that
// names `operation` and the image's `role` ("input", "output 2", ...).
tov_Error* require_image(const char* operation, tov_Image image, const char* role);
tov_Error* require_forged(const char* operation, tov_Image image, const char* role);
tov_Error* require_writable(const char* operation, tov_Image image, const char* role);

// Makes `target` an image of the given type with the sizes of `shape` and
// forges it. `target` must not hold pixel data yet.
tov_Error* forge_like(const char* operation, tov_Image shape, tov_Image target, int32_t type,
                      const char* role);

// Calls f(T{}) with the element type T of a real data type (bin8 as
// uint8_t); returns false for complex and unknown codes.
template <class F>
bool visit_real_type(int32_t type, F&& f) {
  switch (type) {
    case tov_DATATYPE_UINT8: f(uint8_t{}); return true;
    case tov_DATATYPE_UINT16: f(uint16_t{}); return true;
    case tov_DATATYPE_UINT32: f(uint32_t{}); return true;
    case tov_DATATYPE_UINT64: f(uint64_t{}); return true;
    case tov_DATATYPE_SINT8: f(int8_t{}); return true;
    case tov_DATATYPE_SINT16: f(int16_t{}); return true;
    case tov_DATATYPE_SINT32: f(int32_t{}); return true;
    case tov_DATATYPE_SINT64: f(int64_t{}); return true;
    case tov_DATATYPE_SFLOAT: f(float{}); return true;
    case tov_DATATYPE_DFLOAT: f(double{}); return true;
    case tov_DATATYPE_BIN8: f(uint8_t{}); return true;
    default: return false;
  }
}

}  // namespace tov
