# add_kernel_library(<name> SOURCES <files...> [AVX <files...>] [AVX2 <files...>]
#                    [AVX512 <files...>] [LIBS <targets...>])
#   a static library of plain kernels. Files under AVX, AVX2 or AVX512 hold
#   the variants for that instruction set (simd::Isa) and are compiled for
#   it on x86-64 only (elsewhere their contents are guarded out); every
#   other file is built for the baseline. The run-time choice between them is the
#   kernel's own, through its variant table (simd/isa.h).

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(SIMD_X86 ON)
else()
  set(SIMD_X86 OFF)
endif()

function(add_kernel_library name)
  cmake_parse_arguments(K "" "" "SOURCES;AVX;AVX2;AVX512;LIBS" ${ARGN})
  add_library(${name} STATIC ${K_SOURCES} ${K_AVX} ${K_AVX2} ${K_AVX512})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC simd ${K_LIBS})
  # Vectors never cross a call between files built for different
  # instruction sets (simd/lanes.h), so the ABI note does not apply.
  target_compile_options(${name} PRIVATE ${STRICT_WARNINGS} -Wno-psabi)
  if(SIMD_X86)
    set_source_files_properties(${K_AVX} PROPERTIES COMPILE_OPTIONS "-mavx")
    set_source_files_properties(${K_AVX2} PROPERTIES COMPILE_OPTIONS "-mavx2")
    # -mfma only lets code ask for a fused operation; -ffp-contract=off
    # still keeps the compiler from fusing anything on its own.
    set_source_files_properties(${K_AVX512} PROPERTIES COMPILE_OPTIONS "-mavx512f;-mavx512dq;-mavx512vl;-mfma")
  endif()
endfunction()
