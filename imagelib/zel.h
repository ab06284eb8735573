/* The bridge between host arrays and library images: conversions both ways,
 * the argument predicates of the library gateways, and the printed form of
 * an error chain. Conversions register what they make on the given resource
 * list; arrays written into output slots belong to the host and outlive the
 * list. The predicates return nonzero for yes.
 *
 * Host arrays as images. A full, non-empty numeric or logical array becomes
 * an image that views the host's data (no copy; never written): double ->
 * dfloat, single -> sfloat, logical -> bin8, intN/uintN -> sintN/uintN,
 * complex double/single -> dcomplex/scomplex. The sizes are the host's
 * lengths in order, except that a 1-by-1 array is 0-D and a vector (one row
 * or one column) is 1-D; a 1-D image remembers whether it was a row.
 *
 * Images as host arrays. The matching class and shape: 0-D -> 1-by-1, 1-D ->
 * a column (or a row, when the image came from a row vector), n-D -> the
 * sizes in order. bin8 becomes logical when newLogicalStyle is 1 and a
 * uint8 array of 0 and 1 when it is 0. */
#ifndef IMAGELIB_ZEL_H
#define IMAGELIB_ZEL_H

#include <stdint.h>

#include "host/mex_host.h"
#include "imagelib/tov.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 0 or 1: whether the running host uses the new logical style. */
extern int32_t newLogicalStyle;
/* The random generator the gateways seed. */
extern tov_Random zel_random_var;

tov_Error* zel_Initialise(void);
tov_Error* zel_Exit(void);
int32_t zel_IsInitialised(void);
/* The whole chain as text, one "operation: reason" line per record, the
 * failure first. The text lives in the bridge until the next call; both
 * flags are reserved and should be 0. */
const char* zel_PrintErrorStruct(tov_Error* chain, int32_t first, int32_t second);

tov_Error* zel_mex2tov(const mxArray* array, tov_Image* image, tov_Resources* resources);
/* A cell array of images, cells in column-major order. */
tov_Error* zel_mex2tovArray(const mxArray* array, tov_ImageArray* images, tov_Resources* resources);
tov_Error* zel_newtov(tov_Image* image, tov_Resources* resources);
tov_Error* zel_tov2mex(tov_Image image, mxArray** slot);
/* A 1-by-n cell array of condition names ("symmetric", ...). */
tov_Error* zel_2mex_boundaryarray(tov_BoundaryArray boundary, mxArray** slot);

/* A real, full numeric array of one element, finite, whole and within the
 * 32-bit signed range. */
int32_t zel_mxIsIntScalar(const mxArray* array);
/* A real, full numeric array of one element. */
int32_t zel_mxIsScalar(const mxArray* array);
/* A real, full numeric 2-D array with one row or one column, not empty. */
int32_t zel_mxIsVector(const mxArray* array);
/* A char array with one row. */
int32_t zel_mxIsCharString(const mxArray* array);
/* Any array without elements: a left-out optional image. */
int32_t zel_mxIsEmptyImage(const mxArray* array);

#ifdef __cplusplus
}
#endif

#endif
