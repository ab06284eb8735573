// The bridge: the one place where host arrays and library images meet. It
// reaches the host only through host/, and every failure comes back as an
// error record, never as a host error, so that the gateway frame can release
// the call's resources before anything is raised.
#include "imagelib/zel.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

extern "C" {
// Read by class_of_type: when it is 1, binary images go back to the host as logical arrays, and
// any other value sends them back as uint8.
int32_t newLogicalStyle = 0;
tov_Random zel_random_var = {{0, 0, 0, 0}};
}

namespace {

// Set by zel_Initialise and cleared by zel_Exit. require_started also asks tov_IsInitialised, so
// both this flag and the library must be up before any conversion runs.
bool started = false;
// Static storage, so the pointer handed out stays valid until the next call clears and rewrites
// it.
std::string printed;  // the text handed out by zel_PrintErrorStruct

const char* const kNotInitialised = "the image library is not initialised: call tov__startup(1) first";

tov_Error* fail(const char* operation, const char* reason) { return tov_ErrorNew(operation, reason); }

// Null when the bridge and the library are both started; otherwise an error record naming the
// operation.
tov_Error* require_started(const char* operation) {
  return started && tov_IsInitialised() ? nullptr : fail(operation, kNotInitialised);
}

// The host class of each image type, and back.
struct ClassMap {
  host::ClassId cls;
  int32_t real_type;
  int32_t complex_type;  // 0 where the host class has no complex image type
};

// Scanned in order by find_class for host to image, and by class_of_type for image to host, where
// the first row whose real or complex type matches wins.
const ClassMap kClasses[] = {
    {mxDOUBLE_CLASS, tov_DATATYPE_DFLOAT, tov_DATATYPE_DCOMPLEX},
    {mxSINGLE_CLASS, tov_DATATYPE_SFLOAT, tov_DATATYPE_SCOMPLEX},
    {mxLOGICAL_CLASS, tov_DATATYPE_BIN8, 0},
    {mxINT8_CLASS, tov_DATATYPE_SINT8, 0},
    {mxUINT8_CLASS, tov_DATATYPE_UINT8, 0},
    {mxINT16_CLASS, tov_DATATYPE_SINT16, 0},
    {mxUINT16_CLASS, tov_DATATYPE_UINT16, 0},
    {mxINT32_CLASS, tov_DATATYPE_SINT32, 0},
    {mxUINT32_CLASS, tov_DATATYPE_UINT32, 0},
    {mxINT64_CLASS, tov_DATATYPE_SINT64, 0},
    {mxUINT64_CLASS, tov_DATATYPE_UINT64, 0},
};

// Null for any class not listed, such as cell, char or struct, which is how refuse_non_image
// rejects them.
const ClassMap* find_class(host::ClassId cls) {
  for (const ClassMap& m : kClasses)
    if (m.cls == cls) return &m;
  return nullptr;
}

// The flag is needed because mxUNKNOWN_CLASS is also what an unmatched type returns.
host::ClassId class_of_type(int32_t type, bool* found) {
  *found = true;
  // Handled before the table because a binary image goes back as logical or uint8 depending on
  // newLogicalStyle, not on the logical row's fixed class.
  if (type == tov_DATATYPE_BIN8) return newLogicalStyle == 1 ? mxLOGICAL_CLASS : mxUINT8_CLASS;
  for (const ClassMap& m : kClasses)
    if (m.real_type == type || (m.complex_type != 0 && m.complex_type == type)) return m.cls;
  *found = false;
  return mxUNKNOWN_CLASS;
}

// Why `a` cannot be an image, or null when it can. `what` names the array
// in the text ("the argument", "cell 3").
tov_Error* refuse_non_image(const char* op, const host::Array* a, const char* what) {
  // snprintf truncates any longer message to fit.
  char reason[256];
  if (a == nullptr) {
    std::snprintf(reason, sizeof reason, "%s is missing", what);
    return fail(op, reason);
  }
  const host::ClassId cls = host::class_id(a);
  // Checked first, because the complex test below dereferences the find_class result.
  if (find_class(cls) == nullptr) {
    std::snprintf(reason, sizeof reason, "%s is a %s array, not a numeric or logical image", what,
                  host::class_name(a));
    return fail(op, reason);
  }
  if (host::is_sparse(a)) {
    std::snprintf(reason, sizeof reason, "%s is a sparse array; images must be full", what);
    return fail(op, reason);
  }
  if (host::is_empty(a)) {
    std::snprintf(reason, sizeof reason, "%s is an empty %s array; an image needs at least one pixel",
                  what, host::class_name(a));
    return fail(op, reason);
  }
  if (host::is_complex(a) && find_class(cls)->complex_type == 0) {
    std::snprintf(reason, sizeof reason, "%s is a complex %s array; only double and single may be complex",
                  what, host::class_name(a));
    return fail(op, reason);
  }
  int32_t count = 0;
  // Only whether the count fits matters here; to_image relies on it to treat every dimension
  // length as a 32-bit value.
  if (!host::element_count_fits(a, &count)) {
    std::snprintf(reason, sizeof reason, "%s has 2^31 or more elements", what);
    return fail(op, reason);
  }
  return nullptr;
}

tov_Error* to_image(const char* op, const host::Array* a, const char* what, tov_Image* image,
                    tov_Resources* resources) {
  if (tov_Error* e = refuse_non_image(op, a, what)) return e;
  // Non-empty with a 32-bit element count: every length fits 32 bits too.
  const int32_t n = host::dimension_count(a);
  if (n > tov_MAX_DIMENSIONALITY) {
    char reason[160];
    std::snprintf(reason, sizeof reason, "%s has %d dimensions; at most %d are supported", what, n,
                  tov_MAX_DIMENSIONALITY);
    return fail(op, reason);
  }
  int32_t sizes[tov_MAX_DIMENSIONALITY];
  for (int32_t k = 0; k < n; ++k) sizes[k] = host::length(a, k);
  int32_t dimensionality = n;
  int32_t orientation = 0;
  // Vectors and scalars lose the singleton axis. For example, a 1x5 array becomes a 1-D image of 5
  // with orientation 1, a 5x1 array becomes a 1-D image of 5 with orientation 0, and a 1x1 array
  // becomes 0-D.
  if (n == 2 && (sizes[0] == 1 || sizes[1] == 1)) {
    if (sizes[0] == 1 && sizes[1] == 1) {
      dimensionality = 0;
    } else {
      dimensionality = 1;
      orientation = sizes[0] == 1 ? 1 : 0;
      // One factor is 1, so the product is just the vector's length.
      sizes[0] = sizes[0] * sizes[1];
    }
  }
  // This cannot be null: refuse_non_image already found the class.
  const ClassMap* m = find_class(host::class_id(a));
  const bool complex = host::is_complex(a);
  const void* imaginary = complex ? host::imag_bytes(a) : nullptr;
  // The host's real and imaginary data pointers go straight to tov_ImageNewView along with the
  // caller's resource list.
  return tov_ImageNewView(image, complex ? m->complex_type : m->real_type, dimensionality, sizes,
                          orientation, host::data(a), imaginary, resources);
}

bool real_full_numeric(const host::Array* a) {
  return a != nullptr && host::is_numeric(a) && !host::is_complex(a) && !host::is_sparse(a);
}

// An element count that does not fit gives 0, so the "exactly one element" test fails for huge
// arrays instead of misreading them.
int32_t element_count_or_zero(const host::Array* a) {
  int32_t count = 0;
  return host::element_count_fits(a, &count) ? count : 0;
}

}  // namespace

extern "C" {

tov_Error* zel_Initialise(void) {
  // The injected failure is checked before the flag changes, so a failed call leaves the started
  // state as it was.
  if (tov_Error* e = tov__TakeInjectedFailure("zel_Initialise")) return e;
  started = true;
  return nullptr;
}

tov_Error* zel_Exit(void) {
  if (tov_Error* e = tov__TakeInjectedFailure("zel_Exit")) return e;
  started = false;
  return nullptr;
}

// Reports only the bridge's own flag, not whether the library is initialised.
int32_t zel_IsInitialised(void) { return started ? 1 : 0; }

const char* zel_PrintErrorStruct(tov_Error* chain, int32_t, int32_t) {
  try {
    printed.clear();
    // Each record becomes one "operation: reason" line, and the lines are joined by newlines in
    // chain order.
    for (const tov_Error* e = chain; e != nullptr; e = e->next) {
      if (!printed.empty()) printed += '\n';
      printed += tov_ErrorOperation(e);
      printed += ": ";
      printed += tov_ErrorReason(e);
    }
    return printed.c_str();
  } catch (...) {
    return chain != nullptr ? tov_ErrorReason(chain) : "";
  }
}

tov_Error* zel_mex2tov(const mxArray* array, tov_Image* image, tov_Resources* resources) {
  const char* op = "zel_mex2tov";
  if (tov_Error* e = require_started(op)) return e;
  // The handles are checked before the array, so a missing handle is reported even when the
  // argument is also bad.
  if (image == nullptr || resources == nullptr) return fail(op, "no result handle or resource list given");
  return to_image(op, array, "the argument", image, resources);
}

tov_Error* zel_mex2tovArray(const mxArray* array, tov_ImageArray* images, tov_Resources* resources) {
  const char* op = "zel_mex2tovArray";
  if (tov_Error* e = require_started(op)) return e;
  if (images == nullptr || resources == nullptr) return fail(op, "no result handle or resource list given");
  if (array == nullptr || !host::is_cell(array)) {
    char reason[200];
    std::snprintf(reason, sizeof reason, "the argument is a %s array, not a cell array of images",
                  array != nullptr ? host::class_name(array) : "missing");
    return fail(op, reason);
  }
  int32_t count = 0;
  if (!host::element_count_fits(array, &count)) return fail(op, "the cell array has 2^31 or more cells");
  tov_ImageArray result = nullptr;
  // The array is allocated into the caller's resource list, which stays responsible for it even
  // when a later cell fails.
  if (tov_Error* e = tov_ImageArrayNew(&result, count, resources)) return e;
  for (int32_t i = 0; i < count; ++i) {
    char what[48];
    // Cells are numbered from 1 in messages, so i = 0 reads "cell 1".
    std::snprintf(what, sizeof what, "cell %d", i + 1);
    tov_Image image = nullptr;
    // The first cell that cannot be an image ends the call, and *images is left untouched.
    if (tov_Error* e = to_image(op, host::cell(array, i), what, &image, resources)) return e;
    if (tov_Error* e = tov_ImageArraySet(result, i, image)) return e;
  }
  *images = result;
  return nullptr;
}

tov_Error* zel_newtov(tov_Image* image, tov_Resources* resources) {
  const char* op = "zel_newtov";
  if (tov_Error* e = require_started(op)) return e;
  return tov_ImageNew(image, resources);
}

tov_Error* zel_tov2mex(tov_Image image, mxArray** slot) {
  const char* op = "zel_tov2mex";
  if (tov_Error* e = require_started(op)) return e;
  if (image == nullptr || slot == nullptr) return fail(op, "no image or output slot given");
  int32_t forged = 0, type = 0, dimensionality = 0, orientation = 0, pixels = 0;
  if (tov_Error* e = tov_ImageIsForged(image, &forged)) return e;
  // An image without pixel data has nothing to copy.
  if (!forged) return fail(op, "the image has no pixel data (it was never forged)");
  if (tov_Error* e = tov_ImageGetDataType(image, &type)) return e;
  if (tov_Error* e = tov_ImageGetDimensionality(image, &dimensionality)) return e;
  if (tov_Error* e = tov_ImageGetOrientation(image, &orientation)) return e;
  if (tov_Error* e = tov_ImageGetSize(image, &pixels)) return e;
  bool found = false;
  const host::ClassId cls = class_of_type(type, &found);
  if (!found) return fail(op, "the image's data type has no host class");

  // With these defaults a 0-D image leaves as a 1x1 array, and a 1-D image fills only one of the
  // two lengths.
  int32_t lengths[tov_MAX_DIMENSIONALITY] = {1, 1};
  int32_t n = 2;
  tov_Resources* scratch = nullptr;
  // A scratch list holds the dimension array so it can be released here on both paths; any error
  // from releasing it is discarded.
  if (tov_Error* e = tov_ResourcesNew(&scratch, 0)) return e;
  tov_IntArray* sizes = nullptr;
  if (tov_Error* e = tov_ImageGetDimensions(image, &sizes, scratch)) {
    tov_ErrorFree(tov_ResourcesFree(&scratch));
    return e;
  }
  if (dimensionality == 1) {
    // This mirrors to_image: orientation 1 gives a 1xL row and anything else an Lx1 column.
    lengths[orientation == 1 ? 1 : 0] = sizes->values[0];
  } else if (dimensionality >= 2) {
    n = dimensionality;
    for (int32_t k = 0; k < n; ++k) lengths[k] = sizes->values[k];
  }
  tov_ErrorFree(tov_ResourcesFree(&scratch));

  const bool complex = tov_DataTypeIsComplex(type) != 0;
  host::Array* out = host::create_numeric(n, lengths, cls, complex);
  // The same byte count serves both planes. For example, a 3x4 image copies 12 times the type's
  // size into the real plane and, when complex, again into the imaginary plane.
  const std::size_t bytes = static_cast<std::size_t>(pixels) * static_cast<std::size_t>(tov_DataTypeSize(type));
  void* real = nullptr;
  if (tov_Error* e = tov__ImageGetData(image, &real)) return e;
  std::memcpy(host::data(out), real, bytes);
  if (complex) {
    void* imaginary = nullptr;
    if (tov_Error* e = tov__ImageGetImaginaryData(image, &imaginary)) return e;
    std::memcpy(host::imag_bytes(out), imaginary, bytes);
  }
  *slot = out;
  return nullptr;
}

tov_Error* zel_2mex_boundaryarray(tov_BoundaryArray boundary, mxArray** slot) {
  const char* op = "zel_2mex_boundaryarray";
  if (tov_Error* e = require_started(op)) return e;
  if (boundary == nullptr || slot == nullptr) return fail(op, "no boundary array or output slot given");
  int32_t count = 0;
  if (tov_Error* e = tov_BoundaryArrayGetCount(boundary, &count)) return e;
  // The result is a 1 x count cell holding one condition name per cell, with "unknown" where the
  // library has no name.
  host::Array* out = host::create_cell(1, count);
  for (int32_t i = 0; i < count; ++i) {
    int32_t condition = 0;
    if (tov_Error* e = tov_BoundaryArrayGet(boundary, i, &condition)) return e;
    const char* name = tov_BoundaryConditionName(condition);
    host::set_cell(out, i, host::create_string(name != nullptr ? name : "unknown"));
  }
  *slot = out;
  return nullptr;
}

int32_t zel_mxIsIntScalar(const mxArray* array) {
  if (!zel_mxIsScalar(array)) return 0;
  // The value is read from element 0 as a double. For example, 3.0 gives 1, while 2.5, Inf, NaN
  // and 2147483648.0 give 0.
  const double v = host::value_at(array, 0);
  return std::isfinite(v) && v == std::trunc(v) && v >= -2147483648.0 && v <= 2147483647.0 ? 1 : 0;
}

int32_t zel_mxIsScalar(const mxArray* array) {
  // The array must be real, full and numeric with exactly one element.
  return real_full_numeric(array) && element_count_or_zero(array) == 1 ? 1 : 0;
}

int32_t zel_mxIsVector(const mxArray* array) {
  if (!real_full_numeric(array) || host::is_empty(array)) return 0;
  if (element_count_or_zero(array) == 0 || host::dimension_count(array) != 2) return 0;
  // A 2-D array with one row or one column, so 1x1 also counts as a vector.
  return host::rows(array) == 1 || host::columns(array) == 1 ? 1 : 0;
}

int32_t zel_mxIsCharString(const mxArray* array) {
  if (array == nullptr || !host::is_char(array)) return 0;
  int32_t count = 0;
  if (!host::element_count_fits(array, &count)) return 0;
  // Only a 2-D char array with one row passes, so 1xN (including 1x0) gives 1, while 0x0 or 3x4
  // gives 0.
  return host::dimension_count(array) == 2 && host::rows(array) == 1 ? 1 : 0;
}

int32_t zel_mxIsEmptyImage(const mxArray* array) {
  // True for an empty array of any class; null gives 0.
  return array != nullptr && host::is_empty(array) ? 1 : 0;
}

}  // extern "C"
