# The one gate of the vector kernels: which instruction-set units are compiled, with which
# flags. Every library's kernels come as one source per set, <stem>_<set>.cpp, added by
# respscope_simd_units; the processor check (common/simd/isa.cpp) sees the same list.
# No set enables FMA: with -ffp-contract=off every product stays rounded, so all give the
# same bits.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(RESPSCOPE_SIMD_ISAS scalar sse2 avx2 avx512)
else()
  set(RESPSCOPE_SIMD_ISAS scalar)
endif()
set(RESPSCOPE_SIMD_FLAGS_scalar "")
set(RESPSCOPE_SIMD_FLAGS_sse2 "-msse2")
set(RESPSCOPE_SIMD_FLAGS_avx2 "-mavx2")
set(RESPSCOPE_SIMD_FLAGS_avx512 "-mavx512f;-mavx512dq;-mavx512vl")
message(STATUS "respscope: vector kernels for ${RESPSCOPE_SIMD_ISAS}")

# Adds <dir>/<stem>_<set>.cpp to `target` for every set of the gate, each with its flags.
function(respscope_simd_units target dir stem)
  foreach(isa ${RESPSCOPE_SIMD_ISAS})
    set(source ${dir}/${stem}_${isa}.cpp)
    target_sources(${target} PRIVATE ${source})
    if(RESPSCOPE_SIMD_FLAGS_${isa})
      set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS
        "${RESPSCOPE_SIMD_FLAGS_${isa}}")
    endif()
  endforeach()
endfunction()
