/* The image library: images, resource lists, error records, start and stop,
 * and the image operations the library gateways call.
 *
 * A plain C interface over C++ inside; nothing here knows the host. Every
 * operation that can fail returns an error record; a null pointer means
 * success. Objects made with a resource list are registered on it and die
 * with it. Argument orders are fixed: the gateways depend on them.
 *
 * Start and stop. tov_Initialise and tov_Exit keep one "initialised" state
 * for the whole process; calling either again succeeds and changes nothing.
 * Resource lists, error records, start/stop and the failure seam work at any
 * time; every other operation fails with "the image library is not
 * initialised: call tov__startup(1) first" outside start and stop.
 *
 * Images. An image has a data type (codes below, 0 until set), a
 * dimensionality from 0 to 32 (-1 until sizes are given) and a positive size
 * per dimension. A 0-D image has one pixel. Pixels are stored densely, with
 * strides 1, d0, d0*d1, ... counted in pixels; the pixel count never exceeds
 * 2^31 - 1. Pixel data comes either from tov_ImageForge (zero-filled,
 * aligned to 64 bytes, owned by the image) or from a read-only view of
 * memory the library does not own (tov_ImageNewView, used by the bridge for
 * host arrays; no copy is made and nothing ever writes through a view).
 * Complex types keep two planes of the same layout: the real parts, then
 * the imaginary parts in a plane of their own.
 *
 * A 1-D image also carries an orientation hint (0 column, 1 row) that says
 * which host vector shape it came from; copying properties copies it, so an
 * output made from a row vector goes back to the host as a row vector.
 *
 * Errors. A record holds the link to the next record (the only public
 * member), the name of the operation that failed and a short reason;
 * tov_ErrorFree releases a whole chain. */
#ifndef IMAGELIB_TOV_H
#define IMAGELIB_TOV_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tov_Error {
  struct tov_Error* next;
} tov_Error;

typedef struct tov_Resources tov_Resources;         /* opaque */
typedef struct tov_ImageRecord* tov_Image;           /* opaque handle */
typedef struct tov_ImageArrayRecord* tov_ImageArray; /* opaque handle */
typedef struct tov_BoundaryArrayRecord* tov_BoundaryArray; /* opaque handle */

/* Strides (in pixels) or sizes, one value per dimension, dimension 0 first. */
typedef struct tov_IntArray {
  int32_t count;
  int32_t* values;
} tov_IntArray;

typedef struct tov_FloatArray {
  int32_t count;
  double* values;
} tov_FloatArray;

/* State of the library's random generator (xoshiro256**). */
typedef struct tov_Random {
  uint64_t state[4];
} tov_Random;

/* Data type codes. Complex types store two planes of the element type. */
enum {
  tov_DATATYPE_UINT8 = 1,
  tov_DATATYPE_UINT16 = 2,
  tov_DATATYPE_UINT32 = 3,
  tov_DATATYPE_SINT8 = 4,
  tov_DATATYPE_SINT16 = 5,
  tov_DATATYPE_SINT32 = 6,
  tov_DATATYPE_SFLOAT = 7, /* 32-bit float */
  tov_DATATYPE_DFLOAT = 8, /* 64-bit float */
  tov_DATATYPE_SCOMPLEX = 9,
  tov_DATATYPE_DCOMPLEX = 10,
  tov_DATATYPE_BIN8 = 11, /* one byte, 0 false and 1 true */
  tov_DATATYPE_UINT64 = 12,
  tov_DATATYPE_SINT64 = 13
};

enum { tov_MAX_DIMENSIONALITY = 32 };

/* Property bits of tov_ImagesCompareTwo. 39 (dimensionality, sizes, strides
 * and pixel count) is what the gateways ask for: the shape, not the type. */
enum {
  tov_COMPARE_DIMENSIONALITY = 1,
  tov_COMPARE_SIZES = 2,
  tov_COMPARE_STRIDES = 4,
  tov_COMPARE_DATATYPE = 8,
  tov_COMPARE_FORGED = 16, /* both have pixel data */
  tov_COMPARE_PIXELCOUNT = 32
};

/* Boundary conditions the library knows; the global one is symmetric. */
enum {
  tov_BOUNDARY_SYMMETRIC = 0, /* mirror, edge sample repeated */
  tov_BOUNDARY_REPLICATE = 1,
  tov_BOUNDARY_CIRCULAR = 2,
  tov_BOUNDARY_ZERO = 3,
  tov_BOUNDARY_COUNT = 4
};

/* Resource lists: flags must be 0. Freeing a null handle does nothing; the
 * handle is set to null. */
tov_Error* tov_ResourcesNew(tov_Resources** resources, int32_t flags);
tov_Error* tov_ResourcesFree(tov_Resources** resources);

/* Error records. tov_ErrorNew never returns null (an out-of-memory record
 * stands in when no record can be made). */
tov_Error* tov_ErrorNew(const char* operation, const char* reason);
const char* tov_ErrorOperation(const tov_Error* record);
const char* tov_ErrorReason(const tov_Error* record);
void tov_ErrorFree(tov_Error* chain);

tov_Error* tov_Initialise(void);
tov_Error* tov_Exit(void);
int32_t tov_IsInitialised(void);

/* Seeds the generator (any seed; the same seed gives the same sequence). */
tov_Error* tov_RandomSeed(tov_Random* random, int32_t seed);
tov_Error* tov_RandomNext(tov_Random* random, uint64_t* value);

/* Images. */
tov_Error* tov_ImageNew(tov_Image* image, tov_Resources* resources);
tov_Error* tov_ImageNewView(tov_Image* image, int32_t type_code, int32_t dimensionality,
                            const int32_t* sizes, int32_t orientation, const void* real,
                            const void* imaginary, tov_Resources* resources);
tov_Error* tov_ImageSetSizes(tov_Image image, int32_t dimensionality, const int32_t* sizes);
tov_Error* tov_ImageGetStride(tov_Image image, tov_IntArray** strides, tov_Resources* resources);
tov_Error* tov_ImageGetDimensions(tov_Image image, tov_IntArray** sizes, tov_Resources* resources);
tov_Error* tov_ImageGetDimensionality(tov_Image image, int32_t* dimensionality);
tov_Error* tov_ImageGetSize(tov_Image image, int32_t* pixel_count);
tov_Error* tov_ImageGetOrientation(tov_Image image, int32_t* orientation);
tov_Error* tov_ImagesCompareTwo(tov_Image image, tov_Image second, int32_t properties, int32_t flags);
tov_Error* tov_ImageGetDataType(tov_Image image, int32_t* type_code);
tov_Error* tov_ImageIsForged(tov_Image image, int32_t* forged);
tov_Error* tov_ImageCopyProperties(tov_Image source, tov_Image target);
tov_Error* tov_ImageSetDataType(tov_Image image, int32_t type_code);
tov_Error* tov_ImageForge(tov_Image image);
tov_Error* tov__ImageGetData(tov_Image image, void** pixel0);
/* The imaginary plane of a complex image. */
tov_Error* tov__ImageGetImaginaryData(tov_Image image, void** pixel0);

/* Data types: bytes per element of one plane (0 for an unknown code),
 * whether a code is complex, and its name ("sfloat", ...; null if unknown). */
int32_t tov_DataTypeSize(int32_t type_code);
int32_t tov_DataTypeIsComplex(int32_t type_code);
const char* tov_DataTypeName(int32_t type_code);

/* Image arrays: count slots, each set once to an image. */
tov_Error* tov_ImageArrayNew(tov_ImageArray* images, int32_t count, tov_Resources* resources);
tov_Error* tov_ImageArraySet(tov_ImageArray images, int32_t index, tov_Image image);
tov_Error* tov_ImageArrayGetCount(tov_ImageArray images, int32_t* count);
tov_Error* tov_ImageArrayGet(tov_ImageArray images, int32_t index, tov_Image* image);

tov_Error* tov_FloatArrayNew(tov_FloatArray** array, int32_t count, double initial,
                             tov_Resources* resources);

/* Boundary conditions: the global condition repeated `count` times
 * (0 <= count <= 32), and the names of the conditions. */
tov_Error* tov_GlobalBoundaryConditionGet(tov_BoundaryArray* boundary, int32_t count,
                                          tov_Resources* resources);
tov_Error* tov_BoundaryArrayGetCount(tov_BoundaryArray boundary, int32_t* count);
tov_Error* tov_BoundaryArrayGet(tov_BoundaryArray boundary, int32_t index, int32_t* condition);
const char* tov_BoundaryConditionName(int32_t condition);

/* Operations of the library gateways. */
/* Fast marching: arrival times of a front that starts at seed pixels and
 * spreads through a mask, on a 2-D or 3-D grid of unit spacing.
 *   in        sfloat: local speed in pixels per unit of time; a pixel whose
 *             speed is not a positive finite number is never entered.
 *   mask      bin8: the front enters only pixels holding exactly 1. Its whole
 *             outer border must be zero (refused otherwise).
 *   seed      bin8: non-zero pixels inside the mask start the front, whatever
 *             their speed; seeds outside the mask are ignored. A seed's time
 *             is fixed at its start time even where another front would be
 *             earlier (its neighbours still take the earlier one).
 *   opt       null, or a real image of any type: when it has non-zero pixels
 *             inside the mask, the march stops once all of them are accepted
 *             (or nothing more can be reached); pixels not accepted by then
 *             count as unreached.
 *   seedprop  null or sfloat: the value each seed carries. Without it the
 *             seeds inside the mask carry 1, 2, 3, ... in column-major order
 *             (more than 2^24 of them is refused).
 *   timeprop  null or sfloat: each seed's start time (default 0; it must be
 *             finite at every seed inside the mask).
 *   out1..3   forged, writable sfloat images of in's sizes, written at every
 *             pixel: the arrival time (+Inf unreached), the value carried from
 *             the seed the pixel was reached from (NaN unreached), and the
 *             straight-line distance in pixels to that seed (NaN unreached).
 * All images have in's sizes; the outputs share pixels with no other image.
 * Pixels are accepted in order of time; pixels of equal time in the order
 * their times were set (the seeds first, by index; then neighbours in the
 * order -x, +x, -y, +y, -z, +z of the pixel accepted). A time is computed
 * in double from the stored sfloat times of accepted neighbours and stored
 * as sfloat; one that rounds to +Inf does not count as an arrival.
 *
 * Plane wave: first-order upwind update on the 4 (2-D) or 6 (3-D)
 * neighbours. With h = 1/speed and a <= b <= c the smallest accepted
 * neighbour times along each axis (+Inf for none): a + h if that is <= b,
 * else (a + b + sqrt(2h^2 - (a - b)^2)) / 2 if that is <= c, else the root
 * (s + sqrt(s^2 - 3(a^2 + b^2 + c^2 - h^2))) / 3, s = a + b + c, of
 * (T - a)^2 + (T - b)^2 + (T - c)^2 = h^2; each solution is raised, if
 * rounding left it lower, to the largest time it used. A pixel is reached
 * from the seed of its smallest accepted neighbour (in the order -x, +x,
 * -y, +y, -z, +z on a tie), taken when its time last dropped.
 * Spherical wave: a pixel p next to an accepted q that was reached from
 * seed s gets T(q) + max(0, |p - s| - |q - s|) / speed(p), the smallest over
 * its accepted neighbours (the first on a tie), and is reached from s. In
 * open space at constant speed this is the start time plus the Euclidean
 * distance to s over the speed; only moving away from s costs time, so
 * behind an obstacle the time is that of the obstacle's edge, not of the
 * way round it. */
tov_Error* tov_FastMarching_PlaneWave(tov_Image in, tov_Image mask, tov_Image seed, tov_Image opt,
                                      tov_Image seedprop, tov_Image timeprop, tov_Image out1,
                                      tov_Image out2, tov_Image out3);
tov_Error* tov_FastMarching_SphericalWave(tov_Image in, tov_Image mask, tov_Image seed, tov_Image opt,
                                          tov_Image seedprop, tov_Image timeprop, tov_Image out1,
                                          tov_Image out2, tov_Image out3);
/* Upper envelope: `in` flooded from the top into regions around its
 * significant peaks.
 *   in        any real data type (bin8 read as its bytes), 0-D to 4-D; a
 *             0-D image is one pixel. NaN is refused.
 *   connectivity  k from 1 to the dimensionality (1 for 0-D): pixels are
 *             neighbours when no coordinate differs by more than 1 and at
 *             most k differ (1: 4/6 neighbours; the dimensionality: 8/26).
 *   max_depth >= 0, +Inf allowed;  max_size >= 0.
 *   out1..3   null, or images without pixel data, which are given in's
 *             sizes and forged: out1 in's data type, out2 bin8, out3 uint32.
 *             A null output is neither computed nor written.
 * Pixels are taken by decreasing value, equal values by increasing index.
 * A pixel with no taken neighbour starts a region (peak = its value, size
 * 1); one touching a single region joins it. Where it touches several, the
 * region with the highest peak (the first started on a tie) survives, and
 * each other region is merged into it when its depth, peak minus the
 * pixel's value, is at most max_depth or its size at most max_size; then
 * the pixel joins the survivor. Depths are exact for integer data and the
 * double-precision difference for floating-point data, 0 for equal values
 * (infinities included).
 * out1 holds the peak of each pixel's final region, out2 1 where a pixel
 * equals that peak, out3 the final region's number, 1, 2, ... in the order
 * the regions started. So out1 >= in; max_depth = Inf leaves one region;
 * max_depth = 0 with max_size = 0 keeps one region per regional maximum
 * (a plateau included); larger limits never give more regions. */
tov_Error* tov_UpperEnvelope(tov_Image in, tov_Image out1, tov_Image out2, tov_Image out3,
                             int32_t connectivity, double max_depth, int32_t max_size);
/* Image-array look-up. `images` holds a table of K >= 1 images of the same
 * sizes as `in`, of any real data types (bin8 included); `values` holds K
 * strictly increasing finite positions for them, with finite differences,
 * or is null for the positions 0, 1, ..., K - 1. `out` is an image without
 * pixel data; it becomes an image of the sizes of `in`, dfloat when any
 * table image is dfloat and sfloat otherwise. Positions and samples are
 * read as doubles; the result is computed in double and rounded once.
 *
 * Pixel p reads the position x = in(p). NaN gives NaN; x at or below the
 * first position gives table image 1's value, at or above the last gives
 * table image K's value. Otherwise k and t in [0, 1] satisfy
 * values(k) <= x < values(k + 1) and t = (x - values(k)) / (values(k + 1) -
 * values(k)), and the samples f(0) ... f(K - 1) of the pixel are
 * interpolated at u = k + t on unit spacing; t = 0 gives f(k) exactly.
 * Methods:
 *   0 default, 4 linear: (1 - t) f(k) + t f(k + 1);
 *   5 zoh: f(k);
 *   2 4-cubic: cubic convolution with parameter -0.5 over f(k - 1) ...
 *     f(k + 2); f(-1) and f(K) follow the global boundary condition
 *     (symmetric: f(-1) = f(0), f(K) = f(K - 1));
 *   3 3-cubic: the monotone piecewise-cubic Hermite interpolant: inner
 *     slopes are the harmonic mean of the two neighbouring secants, or 0
 *     where those differ in sign or one is 0; end slopes come from the
 *     three-point formula, set to 0 where it turns against the end secant
 *     and limited to three times that secant where the data turn. Never
 *     overshoots between two samples; the curve of pchip through
 *     (0, f(0)) ... (K - 1, f(K - 1)), to rounding. K = 2 is a line;
 *   1 bspline: the interpolating cubic spline through all K samples with
 *     not-a-knot ends, the curve of spline through the same points, to
 *     rounding (K = 2 a line, K = 3 a parabola).
 * Samples on a line come out on that line, to rounding, for linear, 3-cubic
 * and bspline, and for 4-cubic wherever its four samples lie in the table.
 * A NaN or infinite sample spoils the result wherever the method reads it
 * (bspline reads all K samples of a pixel).
 * Errors name what is wrong: a missing, unforged or complex image, sizes
 * that differ from the input's, an empty table, a count of positions other
 * than K, a position that is not finite, not above the one before or too
 * far from it, a method code outside 0 to 5, an output with pixel data.
 * Table images and positions are counted from 1 in the messages. */
tov_Error* tov_ImageArrayLUT(tov_Image in, tov_Image out, tov_FloatArray* values,
                             tov_ImageArray images, int32_t method);

/* Failure seam for tests only: the next call of the named start, stop,
 * seed, resource-list or boundary operation (of this library, the
 * file-format companion or the bridge) fails with "injected failure" and
 * has no effect, except that tov_ResourcesFree still releases everything.
 * Each call arms one more failure; a null name disarms them all. No
 * plug-in that ships calls it. */
void tov__InjectFailure(const char* operation);
/* The record of an injected failure of `operation`, or null. */
tov_Error* tov__TakeInjectedFailure(const char* operation);

#ifdef __cplusplus
}
#endif

#endif
