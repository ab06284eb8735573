// Images and the small arrays that describe them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "imagelib/tov/internal.h"

namespace {

// std::aligned_alloc needs the requested size to be a multiple of this, which is why
// tov_ImageForge rounds each plane up to it.
constexpr std::size_t kAlignment = 64;  // a whole cache line, enough for any vector load

// One row of kTypes; bytes is the size of one element of one plane, so a complex type gives the
// size of its real part and the imaginary part lives in a second plane of the same size.
struct TypeInfo {
  const char* name;
  int32_t bytes;
  // When set, tov_ImageForge allocates two planes and a view must be given an imaginary pointer.
  bool complex;
};

// Indexed by type code; code 0 is "no type yet".
const TypeInfo kTypes[] = {
    {nullptr, 0, false},     {"uint8", 1, false},   {"uint16", 2, false}, {"uint32", 4, false},
    {"sint8", 1, false},     {"sint16", 2, false},  {"sint32", 4, false}, {"sfloat", 4, false},
    {"dfloat", 8, false},    {"scomplex", 4, true}, {"dcomplex", 8, true}, {"bin8", 1, false},
    {"uint64", 8, false},    {"sint64", 8, false},
};
// Fourteen rows, so known_type accepts codes 1 to 13 and every kTypes[code] lookup behind it stays
// in bounds.
constexpr int32_t kTypeCount = static_cast<int32_t>(sizeof kTypes / sizeof kTypes[0]);

// Code 0 is refused as well as out-of-range codes, so an image whose type was never set counts as
// having no type.
bool known_type(int32_t code) { return code > 0 && code < kTypeCount; }

// owned is null for views and unforged images, and std::free of null does nothing, so one release
// serves every record; memory from std::aligned_alloc is released with std::free.
void release_image(void* p) {
  auto* image = static_cast<tov_ImageRecord*>(p);
  std::free(image->owned);
  delete image;
}

// Validates a dimensionality and sizes; on success stores the pixel count.
tov_Error* check_sizes(const char* op, int32_t dimensionality, const int32_t* sizes, int32_t* pixels) {
  // Dimensionality 0 is allowed and yields one pixel, since the product starts at 1 and the loop
  // does not run.
  if (dimensionality < 0 || dimensionality > tov_MAX_DIMENSIONALITY)
    return tov::fail(op, "dimensionality must be from 0 to %d, not %d", tov_MAX_DIMENSIONALITY,
                     dimensionality);
  // sizes is read only for dimensionality above 0, so a 0-D image may pass null.
  if (dimensionality > 0 && sizes == nullptr) return tov::fail(op, "no sizes given");
  // The product is kept in long long and checked after each factor: it is at most 2^31 - 1 before
  // a multiply and the factor is below 2^31, so no step overflows. For example, 65536 x 65536
  // reaches 2^32 and fails at dimension 1.
  long long total = 1;
  for (int32_t k = 0; k < dimensionality; ++k) {
    if (sizes[k] < 1) return tov::fail(op, "size %d of dimension %d is not positive", sizes[k], k);
    total *= sizes[k];
    if (total > std::numeric_limits<int32_t>::max())
      return tov::fail(op, "more than 2^31 - 1 pixels");
  }
  *pixels = static_cast<int32_t>(total);
  return nullptr;
}

// Slots from dimensionality upward are set to 0, so sizes is read only below dimensionality and
// stale sizes never linger in unused slots.
void set_sizes(tov_ImageRecord& image, int32_t dimensionality, const int32_t* sizes, int32_t pixels) {
  image.dimensionality = dimensionality;
  for (int32_t k = 0; k < tov_MAX_DIMENSIONALITY; ++k) image.sizes[k] = k < dimensionality ? sizes[k] : 0;
  image.pixels = pixels;
}

// A registered integer array with its own storage.
struct IntArrayBox {
  tov_IntArray head;
  int32_t storage[tov_MAX_DIMENSIONALITY];
};

// Strides are those of dense storage, first dimension fastest: sizes 3x4x5 give strides 1, 3, 12
// and dimensions 3, 4, 5. A 0-D image gives an array of count 0.
tov_Error* new_int_array(const char* op, tov_Image image, tov_IntArray** result,
                         tov_Resources* resources, bool strides) {
  if (tov_Error* e = tov::require_image(op, image, "")) return e;
  if (result == nullptr || resources == nullptr) return tov::fail(op, "no result handle or resource list given");
  if (!image->has_sizes()) return tov::fail(op, "the image has no sizes");
  auto* box = new IntArrayBox;
  // The box is registered before it is filled, so once keep returns the resource list owns it even
  // if a later step fails.
  tov::keep(resources, box, [](void* p) { delete static_cast<IntArrayBox*>(p); });
  box->head.count = image->dimensionality;
  box->head.values = box->storage;
  int32_t step = 1;
  for (int32_t k = 0; k < image->dimensionality; ++k) {
    box->storage[k] = strides ? step : image->sizes[k];
    // The product is skipped after the last dimension; each partial product divides the pixel
    // count, which check_sizes kept below 2^31.
    if (k + 1 < image->dimensionality) step *= image->sizes[k];  // below 2^31: a partial pixel count
  }
  *result = &box->head;
  return nullptr;
}

// head.values points at the vector's buffer, which is filled once and never resized, so the
// pointer stays valid until the box is deleted.
struct FloatArrayBox {
  tov_FloatArray head;
  std::vector<double> storage;
};

}  // namespace

// The record holds image handles only; deleting it through its resource entry leaves the images
// alone. Slots are null until tov_ImageArraySet fills them.
struct tov_ImageArrayRecord {
  std::vector<tov_Image> images;
};

namespace tov {

// Writes as much as fits: snprintf returns the length it wanted, so used may pass size and the
// loop stops before text + used can point beyond the buffer. With size 8 and sizes 1000x1000x1000,
// "1000" uses 4, "x10" is written but 5 is counted, and the loop ends.
void format_sizes(const tov_ImageRecord& image, char* text, std::size_t size) {
  if (size == 0) return;
  text[0] = '\0';
  // Dimensionality -1 means sizes were never given and prints "no sizes"; 0 prints "0-D".
  if (image.dimensionality <= 0) {
    std::snprintf(text, size, "%s", image.dimensionality == 0 ? "0-D" : "no sizes");
    return;
  }
  std::size_t used = 0;
  for (int32_t k = 0; k < image.dimensionality && used < size; ++k) {
    const int n = std::snprintf(text + used, size - used, k == 0 ? "%d" : "x%d", image.sizes[k]);
    if (n < 0) return;
    used += static_cast<std::size_t>(n);
  }
}

// With role "input" the message reads "the input image is missing"; with an empty role the extra
// space is dropped.
tov_Error* require_image(const char* op, tov_Image image, const char* role) {
  if (image != nullptr) return nullptr;
  return fail(op, "the %s%simage is missing", role, role[0] != '\0' ? " " : "");
}

// Each check in this chain runs the one before it, so require_writable also proves the image
// exists and is forged.
tov_Error* require_forged(const char* op, tov_Image image, const char* role) {
  if (tov_Error* e = require_image(op, image, role)) return e;
  if (image->forged()) return nullptr;
  return fail(op, "the %s%simage has no pixel data", role, role[0] != '\0' ? " " : "");
}

tov_Error* require_writable(const char* op, tov_Image image, const char* role) {
  if (tov_Error* e = require_forged(op, image, role)) return e;
  if (!image->read_only) return nullptr;
  return fail(op, "the %s%simage is a read-only view of host data", role, role[0] != '\0' ? " " : "");
}

// Sizes, pixel count and orientation come from shape and the type from the caller; tov_ImageForge
// then refuses an unknown type and allocates zeroed planes.
tov_Error* forge_like(const char* op, tov_Image shape, tov_Image target, int32_t type, const char* role) {
  if (tov_Error* e = require_image(op, target, role)) return e;
  if (target->forged()) return fail(op, "the %s image already has pixel data", role);
  set_sizes(*target, shape->dimensionality, shape->sizes, shape->pixels);
  target->orientation = shape->orientation;
  target->type = type;
  return tov_ImageForge(target);
}

}  // namespace tov

extern "C" {

// These three answer 0, 0 and null for unknown codes rather than failing.
int32_t tov_DataTypeSize(int32_t code) { return known_type(code) ? kTypes[code].bytes : 0; }
int32_t tov_DataTypeIsComplex(int32_t code) { return known_type(code) && kTypes[code].complex ? 1 : 0; }
const char* tov_DataTypeName(int32_t code) { return known_type(code) ? kTypes[code].name : nullptr; }

// A new record has type 0, dimensionality -1 and no pixel data; sizes and a type must be set
// before tov_ImageForge will allocate.
tov_Error* tov_ImageNew(tov_Image* image, tov_Resources* resources) {
  const char* op = "tov_ImageNew";
  return tov::guard(op, [&]() -> tov_Error* {
    if (image == nullptr || resources == nullptr) return tov::fail(op, "no result handle or resource list given");
    auto* record = new tov_ImageRecord;
    tov::keep(resources, record, release_image);
    *image = record;
    return nullptr;
  });
}

// The record points at the caller's planes and leaves owned null, so release_image never frees
// them; the caller's data must stay valid while the view is used.
tov_Error* tov_ImageNewView(tov_Image* image, int32_t type, int32_t dimensionality, const int32_t* sizes,
                            int32_t orientation, const void* real, const void* imaginary,
                            tov_Resources* resources) {
  const char* op = "tov_ImageNewView";
  return tov::guard(op, [&]() -> tov_Error* {
    if (image == nullptr || resources == nullptr) return tov::fail(op, "no result handle or resource list given");
    if (!known_type(type)) return tov::fail(op, "unknown data type code %d", type);
    int32_t pixels = 0;
    if (tov_Error* e = check_sizes(op, dimensionality, sizes, &pixels)) return e;
    if (orientation != 0 && orientation != 1) return tov::fail(op, "orientation must be 0 or 1, not %d", orientation);
    if (real == nullptr) return tov::fail(op, "no pixel data given");
    // An imaginary plane must be given exactly when the type is complex, in either direction.
    if (tov_DataTypeIsComplex(type) != (imaginary != nullptr))
      return tov::fail(op, "a %s image needs %s imaginary plane", kTypes[type].name,
                       kTypes[type].complex ? "an" : "no");
    auto* record = new tov_ImageRecord;
    tov::keep(resources, record, release_image);
    record->type = type;
    set_sizes(*record, dimensionality, sizes, pixels);
    record->orientation = orientation;
    record->real = const_cast<void*>(real);  // never written: read_only is checked before any write
    record->imaginary = const_cast<void*>(imaginary);
    // require_writable refuses any image with this flag, keeping writes away from the caller's
    // data.
    record->read_only = true;
    *image = record;
    return nullptr;
  });
}

// Sizes are fixed once pixel data exists, because the allocation was sized from the pixel count.
tov_Error* tov_ImageSetSizes(tov_Image image, int32_t dimensionality, const int32_t* sizes) {
  const char* op = "tov_ImageSetSizes";
  return tov::guard(op, [&]() -> tov_Error* {
    if (tov_Error* e = tov::require_image(op, image, "")) return e;
    if (image->forged()) return tov::fail(op, "the image already has pixel data");
    int32_t pixels = 0;
    if (tov_Error* e = check_sizes(op, dimensionality, sizes, &pixels)) return e;
    set_sizes(*image, dimensionality, sizes, pixels);
    return nullptr;
  });
}

// Returns the dense strides computed from the sizes; tov_ImageGetDimensions returns the sizes
// themselves.
tov_Error* tov_ImageGetStride(tov_Image image, tov_IntArray** strides, tov_Resources* resources) {
  const char* op = "tov_ImageGetStride";
  return tov::guard(op, [&] { return new_int_array(op, image, strides, resources, true); });
}

tov_Error* tov_ImageGetDimensions(tov_Image image, tov_IntArray** sizes, tov_Resources* resources) {
  const char* op = "tov_ImageGetDimensions";
  return tov::guard(op, [&] { return new_int_array(op, image, sizes, resources, false); });
}

tov_Error* tov_ImageGetDimensionality(tov_Image image, int32_t* dimensionality) {
  const char* op = "tov_ImageGetDimensionality";
  return tov::guard(op, [&]() -> tov_Error* {
    if (tov_Error* e = tov::require_image(op, image, "")) return e;
    if (dimensionality == nullptr) return tov::fail(op, "no result given");
    if (!image->has_sizes()) return tov::fail(op, "the image has no sizes");
    *dimensionality = image->dimensionality;
    return nullptr;
  });
}

tov_Error* tov_ImageGetSize(tov_Image image, int32_t* pixel_count) {
  const char* op = "tov_ImageGetSize";
  return tov::guard(op, [&]() -> tov_Error* {
    if (tov_Error* e = tov::require_image(op, image, "")) return e;
    if (pixel_count == nullptr) return tov::fail(op, "no result given");
    if (!image->has_sizes()) return tov::fail(op, "the image has no sizes");
    *pixel_count = image->pixels;
    return nullptr;
  });
}

tov_Error* tov_ImageGetOrientation(tov_Image image, int32_t* orientation) {
  const char* op = "tov_ImageGetOrientation";
  return tov::guard(op, [&]() -> tov_Error* {
    if (tov_Error* e = tov::require_image(op, image, "")) return e;
    if (orientation == nullptr) return tov::fail(op, "no result given");
    *orientation = image->orientation;
    return nullptr;
  });
}

// Returns null when every requested property agrees, else an error naming the first difference in
// the order dimensionality, sizes or strides, pixel count, data type, forged.
tov_Error* tov_ImagesCompareTwo(tov_Image a, tov_Image b, int32_t properties, int32_t flags) {
  const char* op = "tov_ImagesCompareTwo";
  return tov::guard(op, [&]() -> tov_Error* {
    if (tov_Error* e = tov::require_image(op, a, "first")) return e;
    if (tov_Error* e = tov::require_image(op, b, "second")) return e;
    if (flags != 0) return tov::fail(op, "flags must be 0, not %d", flags);
    constexpr int32_t known = tov_COMPARE_DIMENSIONALITY | tov_COMPARE_SIZES | tov_COMPARE_STRIDES |
                              tov_COMPARE_DATATYPE | tov_COMPARE_FORGED | tov_COMPARE_PIXELCOUNT;
    if ((properties & ~known) != 0) return tov::fail(op, "unknown property bits in %d", properties);
    const bool shape = (properties & (tov_COMPARE_DIMENSIONALITY | tov_COMPARE_SIZES | tov_COMPARE_STRIDES |
                                      tov_COMPARE_PIXELCOUNT)) != 0;
    // The message blames the first image when it lacks sizes, otherwise the second.
    if (shape && (!a->has_sizes() || !b->has_sizes()))
      return tov::fail(op, "the %s image has no sizes", a->has_sizes() ? "second" : "first");
    // format_sizes truncates to the buffer, so a very long size list is cut short rather than
    // overflowing.
    char ta[400], tb[400];
    tov::format_sizes(*a, ta, sizeof ta);
    tov::format_sizes(*b, tb, sizeof tb);
    if ((properties & tov_COMPARE_DIMENSIONALITY) && a->dimensionality != b->dimensionality)
      return tov::fail(op, "dimensionality differs (%d and %d)", a->dimensionality, b->dimensionality);
    // With dense storage, equal sizes mean equal strides.
    if (properties & (tov_COMPARE_SIZES | tov_COMPARE_STRIDES)) {
      // Strides are compared through the sizes because storage is dense; when both bits are
      // requested the message says "sizes".
      bool same = a->dimensionality == b->dimensionality;
      for (int32_t k = 0; same && k < a->dimensionality; ++k) same = a->sizes[k] == b->sizes[k];
      if (!same)
        return tov::fail(op, "%s differ (%s and %s)",
                         (properties & tov_COMPARE_SIZES) ? "sizes" : "strides", ta, tb);
    }
    if ((properties & tov_COMPARE_PIXELCOUNT) && a->pixels != b->pixels)
      return tov::fail(op, "pixel counts differ (%d and %d)", a->pixels, b->pixels);
    if ((properties & tov_COMPARE_DATATYPE) && a->type != b->type)
      return tov::fail(op, "data types differ (%s and %s)",
                       known_type(a->type) ? kTypes[a->type].name : "none",
                       known_type(b->type) ? kTypes[b->type].name : "none");
    // Both images must be forged; the message names the first unless only the second is unforged.
    if ((properties & tov_COMPARE_FORGED) && !(a->forged() && b->forged()))
      return tov::fail(op, "the %s image has no pixel data", a->forged() ? "second" : "first");
    return nullptr;
  });
}

tov_Error* tov_ImageGetDataType(tov_Image image, int32_t* type) {
  const char* op = "tov_ImageGetDataType";
  return tov::guard(op, [&]() -> tov_Error* {
    if (tov_Error* e = tov::require_image(op, image, "")) return e;
    if (type == nullptr) return tov::fail(op, "no result given");
    *type = image->type;
    return nullptr;
  });
}

tov_Error* tov_ImageIsForged(tov_Image image, int32_t* forged) {
  const char* op = "tov_ImageIsForged";
  return tov::guard(op, [&]() -> tov_Error* {
    if (tov_Error* e = tov::require_image(op, image, "")) return e;
    if (forged == nullptr) return tov::fail(op, "no result given");
    *forged = image->forged() ? 1 : 0;
    return nullptr;
  });
}

// Copies shape, orientation and type but does not allocate, unlike forge_like; the source need not
// be forged.
tov_Error* tov_ImageCopyProperties(tov_Image source, tov_Image target) {
  const char* op = "tov_ImageCopyProperties";
  return tov::guard(op, [&]() -> tov_Error* {
    if (tov_Error* e = tov::require_image(op, source, "source")) return e;
    if (tov_Error* e = tov::require_image(op, target, "target")) return e;
    if (!source->has_sizes()) return tov::fail(op, "the source image has no sizes");
    if (target->forged()) return tov::fail(op, "the target image already has pixel data");
    set_sizes(*target, source->dimensionality, source->sizes, source->pixels);
    target->orientation = source->orientation;
    target->type = source->type;
    return nullptr;
  });
}

// The type can change only before forging, since the plane size depends on it.
tov_Error* tov_ImageSetDataType(tov_Image image, int32_t type) {
  const char* op = "tov_ImageSetDataType";
  return tov::guard(op, [&]() -> tov_Error* {
    if (tov_Error* e = tov::require_image(op, image, "")) return e;
    if (!known_type(type)) return tov::fail(op, "unknown data type code %d", type);
    if (image->forged()) return tov::fail(op, "the image already has pixel data");
    image->type = type;
    return nullptr;
  });
}

tov_Error* tov_ImageForge(tov_Image image) {
  const char* op = "tov_ImageForge";
  return tov::guard(op, [&]() -> tov_Error* {
    if (tov_Error* e = tov::require_image(op, image, "")) return e;
    if (image->forged()) return tov::fail(op, "the image already has pixel data");
    if (!image->has_sizes()) return tov::fail(op, "the image has no sizes");
    if (!known_type(image->type)) return tov::fail(op, "the image has no data type");
    const std::size_t plane = static_cast<std::size_t>(image->pixels) *
                              static_cast<std::size_t>(kTypes[image->type].bytes);
    const std::size_t planes = kTypes[image->type].complex ? 2 : 1;
    // Each plane starts on its own aligned boundary.
    const std::size_t stride = (plane + kAlignment - 1) / kAlignment * kAlignment;
    // stride is plane rounded up to 64 bytes, so the size is a multiple of the alignment as
    // std::aligned_alloc requires. For 10 dfloat pixels plane is 80 bytes and stride 128; a
    // dcomplex image gets 256 bytes with the imaginary plane at byte 128. plane is never 0 because
    // every image has at least one pixel.
    void* block = std::aligned_alloc(kAlignment, stride * planes);
    if (block == nullptr)
      return tov::fail(op, "out of memory for %d pixels of type %s", image->pixels, kTypes[image->type].name);
    // A newly forged image reads as all zeros in every plane.
    std::memset(block, 0, stride * planes);
    image->owned = block;
    image->real = block;
    image->imaginary = planes == 2 ? static_cast<char*>(block) + stride : nullptr;
    return nullptr;
  });
}

// Returns the real plane without consulting read_only, so for a view this is the caller's own
// data.
tov_Error* tov__ImageGetData(tov_Image image, void** pixel0) {
  const char* op = "tov__ImageGetData";
  return tov::guard(op, [&]() -> tov_Error* {
    if (tov_Error* e = tov::require_forged(op, image, "")) return e;
    if (pixel0 == nullptr) return tov::fail(op, "no result given");
    *pixel0 = image->real;
    return nullptr;
  });
}

tov_Error* tov__ImageGetImaginaryData(tov_Image image, void** pixel0) {
  const char* op = "tov__ImageGetImaginaryData";
  return tov::guard(op, [&]() -> tov_Error* {
    if (tov_Error* e = tov::require_forged(op, image, "")) return e;
    if (pixel0 == nullptr) return tov::fail(op, "no result given");
    if (image->imaginary == nullptr) return tov::fail(op, "the image is not complex");
    *pixel0 = image->imaginary;
    return nullptr;
  });
}

// Every slot starts null, and tov_ImageArrayGet refuses a slot until tov_ImageArraySet fills it.
tov_Error* tov_ImageArrayNew(tov_ImageArray* images, int32_t count, tov_Resources* resources) {
  const char* op = "tov_ImageArrayNew";
  return tov::guard(op, [&]() -> tov_Error* {
    if (images == nullptr || resources == nullptr) return tov::fail(op, "no result handle or resource list given");
    if (count < 0) return tov::fail(op, "the count must not be negative, not %d", count);
    auto* array = new tov_ImageArrayRecord;
    tov::keep(resources, array, [](void* p) { delete static_cast<tov_ImageArrayRecord*>(p); });
    array->images.assign(static_cast<std::size_t>(count), nullptr);
    *images = array;
    return nullptr;
  });
}

tov_Error* tov_ImageArraySet(tov_ImageArray images, int32_t index, tov_Image image) {
  const char* op = "tov_ImageArraySet";
  return tov::guard(op, [&]() -> tov_Error* {
    if (images == nullptr) return tov::fail(op, "the image array is missing");
    if (tov_Error* e = tov::require_image(op, image, "")) return e;
    const int32_t count = static_cast<int32_t>(images->images.size());
    if (index < 0 || index >= count) return tov::fail(op, "index %d is outside the array of %d images", index, count);
    // Only the handle is stored; setting the same index again replaces the earlier handle.
    images->images[static_cast<std::size_t>(index)] = image;
    return nullptr;
  });
}

tov_Error* tov_ImageArrayGetCount(tov_ImageArray images, int32_t* count) {
  const char* op = "tov_ImageArrayGetCount";
  return tov::guard(op, [&]() -> tov_Error* {
    if (images == nullptr || count == nullptr) return tov::fail(op, "no image array or result given");
    *count = static_cast<int32_t>(images->images.size());
    return nullptr;
  });
}

tov_Error* tov_ImageArrayGet(tov_ImageArray images, int32_t index, tov_Image* image) {
  const char* op = "tov_ImageArrayGet";
  return tov::guard(op, [&]() -> tov_Error* {
    if (images == nullptr || image == nullptr) return tov::fail(op, "no image array or result given");
    const int32_t count = static_cast<int32_t>(images->images.size());
    if (index < 0 || index >= count) return tov::fail(op, "index %d is outside the array of %d images", index, count);
    if (images->images[static_cast<std::size_t>(index)] == nullptr)
      return tov::fail(op, "image %d of the array was never set", index);
    *image = images->images[static_cast<std::size_t>(index)];
    return nullptr;
  });
}

// Every element starts at initial; the box, like the others, is released with the resource list.
tov_Error* tov_FloatArrayNew(tov_FloatArray** array, int32_t count, double initial, tov_Resources* resources) {
  const char* op = "tov_FloatArrayNew";
  return tov::guard(op, [&]() -> tov_Error* {
    if (array == nullptr || resources == nullptr) return tov::fail(op, "no result handle or resource list given");
    if (count < 0) return tov::fail(op, "the count must not be negative, not %d", count);
    auto* box = new FloatArrayBox;
    tov::keep(resources, box, [](void* p) { delete static_cast<FloatArrayBox*>(p); });
    box->storage.assign(static_cast<std::size_t>(count), initial);
    box->head.count = count;
    box->head.values = box->storage.data();
    *array = &box->head;
    return nullptr;
  });
}

}  // extern "C"
