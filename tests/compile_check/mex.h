/* A minimal MEX interface of our own with 32-bit dimension types, as the
 * plug-ins see it when built for MATLAB with MX_COMPAT_32. It only has to
 * compile: the compile-only check builds host/ and the gateways against it,
 * so that a length passed where the host wants a 32-bit mwSize (or the
 * other way round) fails here, without MATLAB. Declarations only. */
#ifndef COMPILE_CHECK_MEX_H
#define COMPILE_CHECK_MEX_H

#include <stddef.h>
#include <stdint.h>

typedef int mwSize;
typedef int mwIndex;
typedef struct mxArray_tag mxArray;
typedef uint16_t mxChar;
typedef bool mxLogical;

typedef enum {
  mxUNKNOWN_CLASS = 0, mxCELL_CLASS, mxSTRUCT_CLASS, mxLOGICAL_CLASS, mxCHAR_CLASS, mxVOID_CLASS,
  mxDOUBLE_CLASS, mxSINGLE_CLASS, mxINT8_CLASS, mxUINT8_CLASS, mxINT16_CLASS, mxUINT16_CLASS,
  mxINT32_CLASS, mxUINT32_CLASS, mxINT64_CLASS, mxUINT64_CLASS, mxFUNCTION_CLASS
} mxClassID;

typedef enum { mxREAL, mxCOMPLEX } mxComplexity;

#ifdef __cplusplus
extern "C" {
#endif

mxClassID mxGetClassID(const mxArray* a);
const char* mxGetClassName(const mxArray* a);
bool mxIsDouble(const mxArray* a);
bool mxIsComplex(const mxArray* a);
bool mxIsNumeric(const mxArray* a);
bool mxIsSparse(const mxArray* a);
bool mxIsCell(const mxArray* a);
bool mxIsStruct(const mxArray* a);
bool mxIsChar(const mxArray* a);
bool mxIsLogical(const mxArray* a);
bool mxIsEmpty(const mxArray* a);
mwSize mxGetNumberOfDimensions(const mxArray* a);
const mwSize* mxGetDimensions(const mxArray* a);
size_t mxGetN(const mxArray* a);
size_t mxGetNumberOfElements(const mxArray* a);
size_t mxGetElementSize(const mxArray* a);
mxArray* mxCreateNumericArray(mwSize ndim, const mwSize* dims, mxClassID cls, mxComplexity complexity);
mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity);
mxArray* mxCreateCellMatrix(mwSize m, mwSize n);
mxArray* mxCreateString(const char* text);
void mxSetCell(mxArray* a, mwIndex i, mxArray* value);
double* mxGetPr(const mxArray* a);
double* mxGetPi(const mxArray* a);
void* mxGetData(const mxArray* a);
void* mxGetImagData(const mxArray* a);
double mxGetScalar(const mxArray* a);
mxArray* mxGetCell(const mxArray* a, mwIndex i);
int mxGetString(const mxArray* a, char* buffer, mwSize size);
char* mxArrayToString(const mxArray* a);
double mxGetNaN(void);
void* mxMalloc(size_t bytes);
void* mxCalloc(size_t count, size_t bytes);
void mexErrMsgTxt(const char* text);
int mexPrintf(const char* format, ...);
void mexLock(void);
void mexUnlock(void);
bool mexIsLocked(void);
int mexCallMATLAB(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name);

#ifdef __cplusplus
}
#endif

#endif
