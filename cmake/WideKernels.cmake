# wide_kernel_sources([AVX2 <files...>] [AVX512 <files...>])
#
# The one place that says how a kernel for wider vectors is built (the rule
# is written out in dsp/lanes.h). Call it in the directory that lists the
# files, after naming them among the target's sources. Each file is built
# for its instruction set alone; never -mfma, which rounds a product and sum
# once where the scalar reference rounds twice. The files' names end in _avx2
# or _avx512, which is how the test wide_kernels_stay_apart finds their
# objects.
function(wide_kernel_sources)
  cmake_parse_arguments(WIDE "" "" "AVX2;AVX512" ${ARGN})
  foreach(file IN LISTS WIDE_AVX2)
    if(NOT file MATCHES "_avx2\\.cpp$")
      message(FATAL_ERROR "wide_kernel_sources: ${file} must end in _avx2.cpp")
    endif()
  endforeach()
  foreach(file IN LISTS WIDE_AVX512)
    if(NOT file MATCHES "_avx512\\.cpp$")
      message(FATAL_ERROR "wide_kernel_sources: ${file} must end in _avx512.cpp")
    endif()
  endforeach()
  if(WIDE_AVX2)
    set_source_files_properties(${WIDE_AVX2} PROPERTIES COMPILE_OPTIONS -mavx2)
  endif()
  if(WIDE_AVX512)
    # g++ 12 warns inside its own AVX-512 headers, whose conversions start
    # from a deliberately undefined vector.
    set_source_files_properties(${WIDE_AVX512} PROPERTIES
      COMPILE_OPTIONS "-mavx512f;-mavx512vl;-mavx512dq;-Wno-maybe-uninitialized")
  endif()
endfunction()
