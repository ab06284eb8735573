#include "host/mex_host.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace host {
namespace {

constexpr long long kLimit = std::numeric_limits<int32_t>::max();

const char* const kTooLarge =
    "Array too large: every dimension and the number of elements must be below 2^31.";

// Octave keeps its own form of an input array until a plug-in asks for
// something only a MEX array has: split complex parts, the cells or fields as
// arrays. It then converts the array, and a dimension vector it made for an
// earlier shape query is lost with the old form, about 80 bytes a call. Asking
// for the data first makes that conversion happen before any dimension vector
// exists, so shape queries and data reads may come in any order. Only the
// classes that convert are asked (the data pointer of a function handle or an
// object ends the host); on MATLAB this is a plain pointer read.
void settle(const Array* a) {
  if (mxIsComplex(a) || mxIsCell(a) || mxIsStruct(a)) static_cast<void>(mxGetData(a));
}

// The host may hand over lengths wider than 32 bits; the plug-ins count in
// int32_t, so anything that would wrap is refused before it is used. Every
// shape query comes here first.
void require_32bit(const Array* a) {
  settle(a);
  const mwSize n = mxGetNumberOfDimensions(a);
  const mwSize* lengths = mxGetDimensions(a);
  if (static_cast<long long>(n) > kLimit) fail(kTooLarge);
  long long total = 1;
  bool zero = false;
  for (mwSize k = 0; k < n; ++k) {
    const long long len = static_cast<long long>(lengths[k]);
    if (len > kLimit) fail(kTooLarge);
    if (len == 0) zero = true;
    if (!zero) {
      total *= len;  // both factors below 2^31, so the product fits 62 bits
      if (total > kLimit) fail(kTooLarge);
    }
  }
}

mxComplexity complexity(bool complex) { return complex ? mxCOMPLEX : mxREAL; }

}  // namespace

void fail(const char* text) {
  mexErrMsgTxt(text);
  std::abort();  // mexErrMsgTxt does not return; this only tells the compiler
}

void print(const char* format, ...) {
  char small[512];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    return;
  }
  if (static_cast<std::size_t>(n) < sizeof small) {
    va_end(again);
    mexPrintf("%s", small);
    return;
  }
  std::vector<char> big(static_cast<std::size_t>(n) + 1);
  std::vsnprintf(big.data(), big.size(), format, again);
  va_end(again);
  mexPrintf("%s", big.data());
}

ClassId class_id(const Array* a) { return mxGetClassID(a); }
bool is_double(const Array* a) { return mxIsDouble(a); }
bool is_complex(const Array* a) { return mxIsComplex(a); }
bool is_numeric(const Array* a) { return mxIsNumeric(a); }
bool is_sparse(const Array* a) { return mxIsSparse(a); }
bool is_cell(const Array* a) { return mxIsCell(a); }
bool is_char(const Array* a) { return mxIsChar(a); }
bool is_empty(const Array* a) { return mxIsEmpty(a); }

Shape::Shape(const Array* a) {
  require_32bit(a);
  count_ = static_cast<int32_t>(mxGetNumberOfDimensions(a));
  lengths_ = mxGetDimensions(a);
  columns_ = static_cast<int32_t>(mxGetN(a));
  elements_ = static_cast<int32_t>(mxGetNumberOfElements(a));
}

int32_t Shape::length(int32_t dimension) const {
  if (dimension < 0) return 0;
  if (dimension >= count_) return 1;
  return static_cast<int32_t>(lengths_[dimension]);
}

int32_t dimension_count(const Array* a) { return Shape(a).dimension_count(); }
int32_t length(const Array* a, int32_t dimension) { return Shape(a).length(dimension); }
int32_t rows(const Array* a) { return Shape(a).rows(); }
int32_t columns(const Array* a) { return Shape(a).columns(); }
int32_t element_count(const Array* a) { return Shape(a).element_count(); }

bool element_count_fits(const Array* a, int32_t* count) {
  // The total alone decides here; asking for the dimension vector would make
  // some hosts build one per call, which a per-cell loop cannot afford.
  const std::size_t total = mxGetNumberOfElements(a);
  if (total > static_cast<std::size_t>(kLimit)) return false;
  *count = static_cast<int32_t>(total);
  return true;
}

const char* too_large_message() { return kTooLarge; }

std::size_t element_size(const Array* a) { return mxGetElementSize(a); }

Array* create_numeric_like(const Array* shape, ClassId cls, bool complex) {
  return create_numeric_like(Shape(shape), cls, complex);
}

Array* create_numeric_like(const Shape& shape, ClassId cls, bool complex) {
  return mxCreateNumericArray(static_cast<mwSize>(shape.count_), shape.lengths_, cls, complexity(complex));
}

Array* create_numeric(int32_t count, const int32_t* lengths, ClassId cls, bool complex) {
  std::vector<mwSize> dims(static_cast<std::size_t>(count < 2 ? 2 : count), 1);
  for (int32_t k = 0; k < count; ++k) dims[static_cast<std::size_t>(k)] = static_cast<mwSize>(lengths[k]);
  return mxCreateNumericArray(static_cast<mwSize>(dims.size()), dims.data(), cls, complexity(complex));
}

Array* create_double_matrix(int32_t m, int32_t n, bool complex) {
  return mxCreateDoubleMatrix(static_cast<mwSize>(m), static_cast<mwSize>(n), complexity(complex));
}

double* real_data(const Array* a) { return mxGetPr(a); }
double* imag_data(const Array* a) { return mxIsComplex(a) ? mxGetPi(a) : nullptr; }
void* data(const Array* a) { return mxGetData(a); }
double scalar(const Array* a) { return mxGetScalar(a); }

const Array* cell(const Array* a, int32_t index) {
  return mxGetCell(a, static_cast<mwIndex>(index));
}

void get_string(const Array* a, char* buffer, int32_t size) {
  if (size <= 0) return;
  buffer[0] = '\0';
  if (mxGetString(a, buffer, static_cast<mwSize>(size)) == 0 || !mxIsChar(a)) return;
  // Octave copies nothing at all when the text does not fit, where MATLAB
  // cuts it; cut it here so that callers see the same on both hosts.
  const char* whole = mxArrayToString(a);  // host memory, reclaimed by the host
  if (whole == nullptr) return;
  std::strncpy(buffer, whole, static_cast<std::size_t>(size) - 1);
  buffer[size - 1] = '\0';
}

std::string text(const Array* a) {
  if (!mxIsChar(a)) return std::string();
  const std::size_t n = mxGetNumberOfElements(a);
  const void* d = mxGetData(a);
  if (n == 0 || d == nullptr) return std::string();
  // Octave stores a character in one byte, MATLAB in two.
  const bool narrow = mxGetElementSize(a) == 1;
  std::string raw(n, '\0');
  bool zero = false;
  for (std::size_t k = 0; k < n; ++k) {
    const unsigned c = narrow ? static_cast<const unsigned char*>(d)[k] : static_cast<const uint16_t*>(d)[k];
    raw[k] = static_cast<char>(c);
    zero = zero || c == 0;
  }
  if (narrow || zero) return raw;
  // Wide characters go through the host's own conversion, which gives the
  // bytes its file functions expect; it stops at a zero, so text holding one
  // keeps the low byte of each character instead.
  const char* whole = mxArrayToString(a);  // host memory, reclaimed by the host
  return whole != nullptr ? std::string(whole) : raw;
}

double nan() { return mxGetNaN(); }

double value_at(const Array* a, int32_t index) {
  // Only classes with plain element data are asked for it: the data of a
  // function handle or an object ends the host.
  if (!(mxIsNumeric(a) || mxIsLogical(a) || mxIsChar(a)) || mxIsSparse(a) || index < 0) return 0.0;
  const void* d = mxGetData(a);
  if (d == nullptr) return 0.0;
  const std::size_t i = static_cast<std::size_t>(index);
  switch (mxGetClassID(a)) {
    case mxDOUBLE_CLASS: return static_cast<const double*>(d)[i];
    case mxSINGLE_CLASS: return static_cast<const float*>(d)[i];
    case mxINT8_CLASS: return static_cast<const int8_t*>(d)[i];
    case mxUINT8_CLASS: return static_cast<const uint8_t*>(d)[i];
    case mxINT16_CLASS: return static_cast<const int16_t*>(d)[i];
    case mxUINT16_CLASS: return static_cast<const uint16_t*>(d)[i];
    case mxINT32_CLASS: return static_cast<const int32_t*>(d)[i];
    case mxUINT32_CLASS: return static_cast<const uint32_t*>(d)[i];
    case mxINT64_CLASS: return static_cast<double>(static_cast<const int64_t*>(d)[i]);
    case mxUINT64_CLASS: return static_cast<double>(static_cast<const uint64_t*>(d)[i]);
    case mxLOGICAL_CLASS: return static_cast<const mxLogical*>(d)[i] ? 1.0 : 0.0;
    case mxCHAR_CLASS: return static_cast<const mxChar*>(d)[i];
    default: return 0.0;
  }
}

const char* class_name(const Array* a) { return mxGetClassName(a); }
void* imag_bytes(const Array* a) { return mxIsComplex(a) ? mxGetImagData(a) : nullptr; }

Array* create_cell(int32_t m, int32_t n) {
  return mxCreateCellMatrix(static_cast<mwSize>(m), static_cast<mwSize>(n));
}

void set_cell(Array* cell_array, int32_t index, Array* value) {
  mxSetCell(cell_array, static_cast<mwIndex>(index), value);
}

Array* create_string(const char* text) { return mxCreateString(text); }

void* allocate(std::size_t bytes) { return mxMalloc(bytes); }
void* allocate_zeroed(std::size_t count, std::size_t element_bytes) {
  return mxCalloc(count, element_bytes);
}

void lock() { mexLock(); }
void unlock() { mexUnlock(); }
bool is_locked() { return mexIsLocked(); }

void call_host(int32_t output_count, Array** outputs, int32_t input_count, Array** inputs,
               const char* function_name) {
  mexCallMATLAB(output_count, outputs, input_count, inputs, function_name);
}

}  // namespace host
