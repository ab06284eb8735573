// The image library on its own: data types, sizes and strides, comparison,
// forging, resource lists, error records, start and stop, boundary arrays.
// The sanitizer build runs this with the leak checker on, so every path
// here that forgets to release something fails there.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imagelib/tov.h"
#include "tests/native/library_fixtures.h"

namespace {

using fixtures::take_text;

// Every TEST_F here runs with the library already started by the StartedLibrary base, and `list`
// is the resource list inherited from that base, to which each new image, array and view is
// attached.
class Library : public fixtures::StartedLibrary {
 protected:
  // Builds an image on `list` with its sizes set before its data type, but not forged, so it has
  // no pixel data yet. The checks use EXPECT rather than ASSERT, so a failed step only marks the
  // test failed and the handle is still returned, possibly null.
  tov_Image image(int32_t type, std::vector<int32_t> sizes) {
    tov_Image im = nullptr;
    EXPECT_EQ(tov_ImageNew(&im, list), nullptr);
    EXPECT_EQ(tov_ImageSetSizes(im, static_cast<int32_t>(sizes.size()), sizes.data()), nullptr);
    EXPECT_EQ(tov_ImageSetDataType(im, type), nullptr);
    return im;
  }
};

// Each data type code is checked for its name, its bytes per value and its complex flag. The
// complex types report the size of one plane: scomplex gives 4, not 8.
TEST(DataTypes, Table) {
  struct Case {
    int32_t code;
    const char* name;
    int32_t bytes;
    int32_t complex;
  };
  const Case cases[] = {
      {1, "uint8", 1, 0},    {2, "uint16", 2, 0},   {3, "uint32", 4, 0},   {4, "sint8", 1, 0},
      {5, "sint16", 2, 0},   {6, "sint32", 4, 0},   {7, "sfloat", 4, 0},   {8, "dfloat", 8, 0},
      {9, "scomplex", 4, 1}, {10, "dcomplex", 8, 1}, {11, "bin8", 1, 0},  {12, "uint64", 8, 0},
      {13, "sint64", 8, 0},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(tov_DataTypeName(c.code), c.name) << c.code;
    EXPECT_EQ(tov_DataTypeSize(c.code), c.bytes) << c.code;
    EXPECT_EQ(tov_DataTypeIsComplex(c.code), c.complex) << c.code;
  }
  // The unknown codes on both sides of the valid range, 0 and 14, and far outside it, -1 and 1000,
  // must give a null name and a size of 0. The complex flag is not checked for them.
  for (int32_t unknown : {0, -1, 14, 1000}) {
    EXPECT_EQ(tov_DataTypeName(unknown), nullptr);
    EXPECT_EQ(tov_DataTypeSize(unknown), 0);
  }
}

// This uses plain TEST rather than the fixture, so the library starts out stopped and the test
// controls the start and the stop itself.
TEST(StartStop, RepeatedCallsSucceedAndOperationsNeedAStart) {
  const std::string refused =
      "tov_ImageNew: the image library is not initialised: call tov__startup(1) first";
  tov_Resources* list = nullptr;
  // Resource lists work before the start, and after the stop.
  ASSERT_EQ(tov_ResourcesNew(&list, 0), nullptr);
  tov_Image im = nullptr;
  EXPECT_EQ(take_text(tov_ImageNew(&im, list)), refused);
  EXPECT_EQ(im, nullptr);
  EXPECT_EQ(tov_IsInitialised(), 0);

  // Starting twice in a row must succeed both times and leave the library started; stopping twice,
  // below, must likewise succeed and leave it stopped.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(tov_Initialise(), nullptr);
    EXPECT_EQ(tov_IsInitialised(), 1);
  }
  // This image is attached to `list` while the library is started and is never freed on its own.
  // Only the tov_ResourcesFree call after the stop releases it, which the leak checker relies on.
  EXPECT_EQ(tov_ImageNew(&im, list), nullptr);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(tov_Exit(), nullptr);
    EXPECT_EQ(tov_IsInitialised(), 0);
  }
  EXPECT_EQ(take_text(tov_ImageNew(&im, list)), refused);
  tov_BoundaryArray b = nullptr;
  // Boundary arrays are refused in the same way once the library is stopped. The text names the
  // refused operation as its prefix.
  EXPECT_EQ(take_text(tov_GlobalBoundaryConditionGet(&b, 2, list)),
            "tov_GlobalBoundaryConditionGet: the image library is not initialised: call "
            "tov__startup(1) first");
  EXPECT_EQ(tov_ResourcesFree(&list), nullptr);  // releases the image made while started
  EXPECT_EQ(list, nullptr);
  // The first free set `list` to null, so this second call passes a null handle.
  EXPECT_EQ(tov_ResourcesFree(&list), nullptr);  // a null handle is a no-op
}

TEST(ResourceLists, FlagsMustBeZero) {
  tov_Resources* list = nullptr;
  EXPECT_EQ(take_text(tov_ResourcesNew(&list, 1)), "tov_ResourcesNew: flags must be 0, not 1");
  EXPECT_EQ(list, nullptr);
}

// Strides follow the column-major rule: the first dimension has stride 1, and each later stride is
// the product of the sizes before it. For {3, 4, 5} that gives 1, 3 and 3*4 = 12. Dimensions of
// size 1 repeat the previous stride, so {2, 1, 3, 1} gives 1, 2, 2, 6. The pixel count is the
// product of the sizes, which is 1 for the empty list.
TEST_F(Library, SizesStridesAndPixelCounts) {
  struct Case {
    std::vector<int32_t> sizes;
    std::vector<int32_t> strides;
    int32_t pixels;
  };
  const Case cases[] = {
      {{}, {}, 1},  // 0-D: one pixel
      {{7}, {1}, 7},
      {{3, 4}, {1, 3}, 12},
      {{3, 4, 5}, {1, 3, 12}, 60},
      {{2, 1, 3, 1}, {1, 2, 2, 6}, 6},
  };
  for (const Case& c : cases) {
    tov_Image im = image(tov_DATATYPE_SFLOAT, c.sizes);
    tov_IntArray* strides = nullptr;
    tov_IntArray* sizes = nullptr;
    // -5 is written first so that a getter which returns success without writing its output is
    // caught.
    int32_t n = -5, pixels = -5;
    ASSERT_EQ(tov_ImageGetStride(im, &strides, list), nullptr);
    ASSERT_EQ(tov_ImageGetDimensions(im, &sizes, list), nullptr);
    ASSERT_EQ(tov_ImageGetDimensionality(im, &n), nullptr);
    ASSERT_EQ(tov_ImageGetSize(im, &pixels), nullptr);
    EXPECT_EQ(n, static_cast<int32_t>(c.sizes.size()));
    EXPECT_EQ(pixels, c.pixels);
    ASSERT_EQ(strides->count, n);
    ASSERT_EQ(sizes->count, n);
    EXPECT_EQ(std::vector<int32_t>(strides->values, strides->values + n), c.strides);
    EXPECT_EQ(std::vector<int32_t>(sizes->values, sizes->values + n), c.sizes);
  }
}

TEST_F(Library, BadSizesAreRefusedWithAReason) {
  struct Case {
    std::vector<int32_t> sizes;
    // -1 is a sentinel meaning "pass sizes.size()". Any other value is passed as the
    // dimensionality on its own, so the case {}, -2 sends a negative count with an empty size
    // list.
    int32_t dimensionality;  // when it differs from sizes.size()
    const char* text;
  };
  const Case cases[] = {
      {{3, 0}, -1, "tov_ImageSetSizes: size 0 of dimension 1 is not positive"},
      {{-2}, -1, "tov_ImageSetSizes: size -2 of dimension 0 is not positive"},
      {{65536, 65536}, -1, "tov_ImageSetSizes: more than 2^31 - 1 pixels"},
      {std::vector<int32_t>(33, 1), -1, "tov_ImageSetSizes: dimensionality must be from 0 to 32, not 33"},
      {{}, -1 - 1, "tov_ImageSetSizes: dimensionality must be from 0 to 32, not -2"},
  };
  for (const Case& c : cases) {
    tov_Image im = nullptr;
    ASSERT_EQ(tov_ImageNew(&im, list), nullptr);
    const int32_t n = c.dimensionality == -1 ? static_cast<int32_t>(c.sizes.size()) : c.dimensionality;
    EXPECT_EQ(take_text(tov_ImageSetSizes(im, n, c.sizes.data())), c.text);
  }
}

TEST_F(Library, CompareTwoSelectsProperties) {
  struct Case {
    std::vector<int32_t> a, b;
    int32_t type_a, type_b;
    // The cases show which property bit selects which check. 2 selects sizes, 8 the data type, 16
    // the presence of pixel data in the first image, and 32 the pixel count alone. 39 is 1 + 2 + 4
    // + 32, so it leaves the data type out. Any other bit is refused; for example, 39 | 128 is
    // reported as 167.
    int32_t properties;
    const char* text;  // "" for a match
  };
  const int32_t F = tov_DATATYPE_SFLOAT, B = tov_DATATYPE_BIN8;
  const Case cases[] = {
      {{3, 4}, {3, 4}, F, B, 39, ""},  // 39 ignores the data type
      {{3, 4}, {3, 5}, F, F, 39, "tov_ImagesCompareTwo: sizes differ (3x4 and 3x5)"},
      {{3, 4}, {3, 4, 2}, F, F, 39, "tov_ImagesCompareTwo: dimensionality differs (2 and 3)"},
      {{12}, {3, 4}, F, F, 32, ""},  // pixel count alone
      {{12}, {3, 4}, F, F, 2, "tov_ImagesCompareTwo: sizes differ (12 and 3x4)"},
      {{}, {1}, F, F, 39, "tov_ImagesCompareTwo: dimensionality differs (0 and 1)"},
      {{3, 4}, {3, 4}, F, B, 8, "tov_ImagesCompareTwo: data types differ (sfloat and bin8)"},
      {{3, 4}, {3, 4}, F, F, 16, "tov_ImagesCompareTwo: the first image has no pixel data"},
      {{3, 4}, {3, 4}, F, F, 64, "tov_ImagesCompareTwo: unknown property bits in 64"},
      {{3, 4}, {3, 4}, F, F, 39 | 128, "tov_ImagesCompareTwo: unknown property bits in 167"},
  };
  for (const Case& c : cases) {
    tov_Image a = image(c.type_a, c.a);
    tov_Image b = image(c.type_b, c.b);
    EXPECT_EQ(take_text(tov_ImagesCompareTwo(a, b, c.properties, 0)), c.text) << c.properties;
  }
  // Passing the same image as both arguments isolates the flags check; the null second image then
  // tests the missing-argument check.
  tov_Image a = image(F, {2});
  EXPECT_EQ(take_text(tov_ImagesCompareTwo(a, a, 39, 1)), "tov_ImagesCompareTwo: flags must be 0, not 1");
  EXPECT_EQ(take_text(tov_ImagesCompareTwo(a, nullptr, 39, 0)),
            "tov_ImagesCompareTwo: the second image is missing");
}

// Each pass checks that before forging there is no data pointer. After forging, the real plane
// must be 64-byte aligned and zero-filled. Its size is 15 pixels (5 * 3) times the per-plane size,
// for example 15 * 8 = 120 bytes for dcomplex.
TEST_F(Library, ForgeGivesAlignedZeroedPixelsOnce) {
  for (int32_t type : {tov_DATATYPE_BIN8, tov_DATATYPE_SFLOAT, tov_DATATYPE_DCOMPLEX}) {
    tov_Image im = image(type, {5, 3});
    void* real = nullptr;
    EXPECT_EQ(take_text(tov__ImageGetData(im, &real)), "tov__ImageGetData: the image has no pixel data");
    ASSERT_EQ(tov_ImageForge(im), nullptr);
    ASSERT_EQ(tov__ImageGetData(im, &real), nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(real) % 64, 0u);
    const std::size_t bytes = 15 * static_cast<std::size_t>(tov_DataTypeSize(type));
    const std::vector<unsigned char> zeros(bytes, 0);
    EXPECT_EQ(std::memcmp(real, zeros.data(), bytes), 0);
    void* imaginary = nullptr;
    tov_Error* e = tov__ImageGetImaginaryData(im, &imaginary);
    // Only complex types have a second plane. It must also be zeroed and must start no earlier
    // than the end of the real plane, so the two planes do not overlap.
    if (tov_DataTypeIsComplex(type)) {
      ASSERT_EQ(e, nullptr);
      EXPECT_EQ(std::memcmp(imaginary, zeros.data(), bytes), 0);
      EXPECT_GE(static_cast<char*>(imaginary), static_cast<char*>(real) + bytes);
    } else {
      EXPECT_EQ(take_text(e), "tov__ImageGetImaginaryData: the image is not complex");
    }
    // After forging, the image can be forged no second time and its type can no longer change.
    EXPECT_EQ(take_text(tov_ImageForge(im)), "tov_ImageForge: the image already has pixel data");
    EXPECT_EQ(take_text(tov_ImageSetDataType(im, 7)), "tov_ImageSetDataType: the image already has pixel data");
  }
  // Forging checks the sizes first and then the data type. An image made with tov_ImageNew alone
  // fails on its sizes, and after its sizes are set it fails on its type.
  tov_Image untyped = nullptr;
  ASSERT_EQ(tov_ImageNew(&untyped, list), nullptr);
  EXPECT_EQ(take_text(tov_ImageForge(untyped)), "tov_ImageForge: the image has no sizes");
  const int32_t two = 2;
  ASSERT_EQ(tov_ImageSetSizes(untyped, 1, &two), nullptr);
  EXPECT_EQ(take_text(tov_ImageForge(untyped)), "tov_ImageForge: the image has no data type");
  EXPECT_EQ(take_text(tov_ImageSetDataType(untyped, 14)), "tov_ImageSetDataType: unknown data type code 14");
}

TEST_F(Library, CopyPropertiesTakesShapeTypeAndOrientation) {
  const int32_t sizes[] = {6};
  const float pixels[6] = {1, 2, 3, 4, 5, 6};
  tov_Image view = nullptr;
  ASSERT_EQ(tov_ImageNewView(&view, tov_DATATYPE_SFLOAT, 1, sizes, 1, pixels, nullptr, list), nullptr);
  tov_Image out = nullptr;
  ASSERT_EQ(tov_ImageNew(&out, list), nullptr);
  ASSERT_EQ(tov_ImageCopyProperties(view, out), nullptr);
  // Each output starts at a value the copy must overwrite: type 0 is an unknown code and forged
  // starts at 1. This shows that each getter wrote its result.
  int32_t type = 0, orientation = 0, forged = 1;
  ASSERT_EQ(tov_ImageGetDataType(out, &type), nullptr);
  ASSERT_EQ(tov_ImageGetOrientation(out, &orientation), nullptr);
  ASSERT_EQ(tov_ImageIsForged(out, &forged), nullptr);
  EXPECT_EQ(type, tov_DATATYPE_SFLOAT);
  EXPECT_EQ(orientation, 1);
  EXPECT_EQ(forged, 0);
  // Mask 39 compares the shape, which the copy must have reproduced exactly.
  EXPECT_EQ(tov_ImagesCompareTwo(view, out, 39, 0), nullptr);
  // A view is forged already and hands out the memory it views, unchanged.
  void* data = nullptr;
  ASSERT_EQ(tov__ImageGetData(view, &data), nullptr);
  EXPECT_EQ(data, static_cast<const void*>(pixels));
  // Copying into the view is refused because the view already holds pixel data.
  EXPECT_EQ(take_text(tov_ImageCopyProperties(out, view)),
            "tov_ImageCopyProperties: the target image already has pixel data");
}

TEST_F(Library, ViewsAreCheckedBeforeTheyAreMade) {
  const int32_t sizes[] = {2, 2};
  const double re[4] = {0, 1, 2, 3};
  struct Case {
    int32_t type;
    int32_t n;
    int32_t orientation;
    const void* real;
    const void* imaginary;
    const char* text;
  };
  // Every case passes valid 2x2 sizes and changes one other argument, so each refusal isolates one
  // check. `im` must stay null afterwards.
  const Case cases[] = {
      {0, 2, 0, re, nullptr, "tov_ImageNewView: unknown data type code 0"},
      {tov_DATATYPE_DFLOAT, 2, 2, re, nullptr, "tov_ImageNewView: orientation must be 0 or 1, not 2"},
      {tov_DATATYPE_DFLOAT, 2, 0, nullptr, nullptr, "tov_ImageNewView: no pixel data given"},
      {tov_DATATYPE_DCOMPLEX, 2, 0, re, nullptr, "tov_ImageNewView: a dcomplex image needs an imaginary plane"},
      {tov_DATATYPE_DFLOAT, 2, 0, re, re, "tov_ImageNewView: a dfloat image needs no imaginary plane"},
  };
  for (const Case& c : cases) {
    tov_Image im = nullptr;
    EXPECT_EQ(take_text(tov_ImageNewView(&im, c.type, c.n, sizes, c.orientation, c.real, c.imaginary, list)),
              c.text);
    EXPECT_EQ(im, nullptr);
  }
}

// The array has two slots and only slot 1 is filled. Reading slot 0 reports that it was never set,
// and index 2 equals the count, so it is outside the array.
TEST_F(Library, ImageArraysHoldTheirImages) {
  tov_ImageArray array = nullptr;
  ASSERT_EQ(tov_ImageArrayNew(&array, 2, list), nullptr);
  tov_Image a = image(tov_DATATYPE_UINT8, {2});
  int32_t count = 0;
  ASSERT_EQ(tov_ImageArrayGetCount(array, &count), nullptr);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(tov_ImageArraySet(array, 1, a), nullptr);
  tov_Image got = nullptr;
  ASSERT_EQ(tov_ImageArrayGet(array, 1, &got), nullptr);
  EXPECT_EQ(got, a);
  EXPECT_EQ(take_text(tov_ImageArrayGet(array, 0, &got)), "tov_ImageArrayGet: image 0 of the array was never set");
  EXPECT_EQ(take_text(tov_ImageArraySet(array, 2, a)),
            "tov_ImageArraySet: index 2 is outside the array of 2 images");
  // The refused call reuses `array`, so it must not disturb the existing array registered on
  // `list`.
  EXPECT_EQ(take_text(tov_ImageArrayNew(&array, -1, list)),
            "tov_ImageArrayNew: the count must not be negative, not -1");
}

// Every one of the `count` values must start at the initial value passed in.
TEST_F(Library, FloatArraysStartAtTheirInitialValue) {
  tov_FloatArray* values = nullptr;
  ASSERT_EQ(tov_FloatArrayNew(&values, 3, 2.5, list), nullptr);
  ASSERT_EQ(values->count, 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(values->values[i], 2.5);
  EXPECT_EQ(take_text(tov_FloatArrayNew(&values, -2, 0.0, list)),
            "tov_FloatArrayNew: the count must not be negative, not -2");
}

// The dimension counts 0, 1, 3 and 32 cover the ends of the valid range. Each entry of the global
// condition is expected to be the symmetric condition.
TEST_F(Library, GlobalBoundaryConditionIsSymmetricPerDimension) {
  for (int32_t n : {0, 1, 3, 32}) {
    tov_BoundaryArray b = nullptr;
    ASSERT_EQ(tov_GlobalBoundaryConditionGet(&b, n, list), nullptr);
    int32_t count = -1;
    ASSERT_EQ(tov_BoundaryArrayGetCount(b, &count), nullptr);
    EXPECT_EQ(count, n);
    for (int32_t i = 0; i < n; ++i) {
      int32_t condition = -1;
      ASSERT_EQ(tov_BoundaryArrayGet(b, i, &condition), nullptr);
      EXPECT_STREQ(tov_BoundaryConditionName(condition), "symmetric");
    }
  }
  // INT32_MIN is included so that a negative count cannot wrap into the valid range. The count
  // appears in the text through std::to_string, and `b` must stay null.
  for (int32_t n : {-1, 33, INT32_MIN}) {
    tov_BoundaryArray b = nullptr;
    EXPECT_EQ(take_text(tov_GlobalBoundaryConditionGet(&b, n, list)),
              "tov_GlobalBoundaryConditionGet: the count must be from 0 to 32 (one entry per image "
              "dimension), not " + std::to_string(n));
    EXPECT_EQ(b, nullptr);
  }
  const char* names[] = {"symmetric", "replicate", "circular", "zero"};
  // Condition code c maps to names[c]; the code one past the last valid one has no name.
  for (int32_t c = 0; c < tov_BOUNDARY_COUNT; ++c) EXPECT_STREQ(tov_BoundaryConditionName(c), names[c]);
  EXPECT_EQ(tov_BoundaryConditionName(tov_BOUNDARY_COUNT), nullptr);
}

TEST_F(Library, RandomGeneratorRepeatsForASeed) {
  // The generator is zero-initialised and then seeded, and the first four draws are collected.
  // Equal seeds must give equal sequences, and seeds 0 and 1 must give different ones.
  auto first_values = [](int32_t seed) {
    tov_Random r{};
    EXPECT_EQ(tov_RandomSeed(&r, seed), nullptr);
    std::vector<uint64_t> v(4);
    for (uint64_t& x : v) EXPECT_EQ(tov_RandomNext(&r, &x), nullptr);
    return v;
  };
  EXPECT_EQ(first_values(0), first_values(0));
  EXPECT_NE(first_values(0), first_values(1));
  const std::vector<uint64_t> v = first_values(0);
  EXPECT_NE(v[0], v[1]);
  EXPECT_NE(v[0], 0u);
}

// Each tov__InjectFailure call arms one failure, and each call to the named operation uses up one.
// Arming tov_Exit twice therefore makes exactly two stops fail.
TEST_F(Library, InjectedFailuresFailOnceInOrderOfArming) {
  tov__InjectFailure("tov_Exit");
  tov__InjectFailure("tov_Exit");
  EXPECT_EQ(take_text(tov_Exit()), "tov_Exit: injected failure");
  EXPECT_EQ(tov_IsInitialised(), 1);  // a failed stop changes nothing
  EXPECT_EQ(take_text(tov_Exit()), "tov_Exit: injected failure");
  // The release still releases: the leak checker would see it otherwise.
  tov_Image im = image(tov_DATATYPE_SFLOAT, {4, 4});
  ASSERT_EQ(tov_ImageForge(im), nullptr);
  // Even when the free reports an injected failure, it still releases the forged image and sets
  // the handle to null, so the leak checker stays quiet.
  tov__InjectFailure("tov_ResourcesFree");
  EXPECT_EQ(take_text(tov_ResourcesFree(&list)), "tov_ResourcesFree: injected failure");
  EXPECT_EQ(list, nullptr);
  tov__InjectFailure("tov_Initialise");
  // Passing null disarms the pending tov_Initialise failure, so the call after it succeeds.
  tov__InjectFailure(nullptr);  // disarmed
  EXPECT_EQ(tov_Initialise(), nullptr);
}

TEST(Errors, ChainsAreFreedWholeAndKeepTheirText) {
  tov_Error* a = tov_ErrorNew("tov_ImageForge", "out of memory");
  // Errors chain through `next`. take_text joins the chain one line per error, each line as
  // "operation: reason".
  a->next = tov_ErrorNew("tov_ResourcesFree", "injected failure");
  EXPECT_EQ(take_text(a), "tov_ImageForge: out of memory\ntov_ResourcesFree: injected failure");
  // Long reasons are cut, not overrun.
  const std::string long_reason(2000, 'x');
  // A 2000-character reason comes back shorter than it went in, so the stored text has a fixed
  // limit.
  tov_Error* b = tov_ErrorNew("op", long_reason.c_str());
  EXPECT_LT(std::strlen(tov_ErrorReason(b)), long_reason.size());
  tov_ErrorFree(b);
  // Freeing a null error is allowed and does nothing.
  tov_ErrorFree(nullptr);
}

}  // namespace
