# The one gate of the vector kernels: the one list of instruction sets, which of them are
# compiled, with which flags, and how the processor says it runs them. Every library's kernels
# come as one source per set, <stem>_<set>.cpp, added by respscope_simd_units; the C++ side
# (the Isa values, the processor check, every dispatch table) reads the same list from the
# header written here, respscope/simd/sets.h.
# No set enables FMA: with -ffp-contract=off every product stays rounded, so all give the
# same bits.

# Every set, narrowest first: a set's place in the list is its respscope::simd::Isa value.
set(RESPSCOPE_SIMD_SETS scalar sse2 avx2 avx512)
set(RESPSCOPE_SIMD_FLAGS_scalar "")
set(RESPSCOPE_SIMD_FLAGS_sse2 "-msse2")
set(RESPSCOPE_SIMD_FLAGS_avx2 "-mavx2")
set(RESPSCOPE_SIMD_FLAGS_avx512 "-mavx512f;-mavx512dq;-mavx512vl")
# The processor features (__builtin_cpu_supports names) a set needs; none for scalar.
set(RESPSCOPE_SIMD_CPU_sse2 sse2)
set(RESPSCOPE_SIMD_CPU_avx2 avx2)
set(RESPSCOPE_SIMD_CPU_avx512 avx512f avx512dq avx512vl)

# The sets this build compiles.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(RESPSCOPE_SIMD_ISAS ${RESPSCOPE_SIMD_SETS})
else()
  set(RESPSCOPE_SIMD_ISAS scalar)
endif()
message(STATUS "respscope: vector kernels for ${RESPSCOPE_SIMD_ISAS}")

# respscope/simd/sets.h: the list as an X-macro, and per set its dispatch table entry (built or
# not) and its processor test.
set(sets_list "")
set(sets_lines "")
list(LENGTH RESPSCOPE_SIMD_SETS sets_count)
foreach(isa ${RESPSCOPE_SIMD_SETS})
  string(APPEND sets_list " X(${isa}, __VA_ARGS__)")
  set(test "true")
  foreach(feature ${RESPSCOPE_SIMD_CPU_${isa}})
    if(test STREQUAL "true")
      set(test "")
    else()
      string(APPEND test " && ")
    endif()
    string(APPEND test "__builtin_cpu_supports(\"${feature}\") != 0")
  endforeach()
  if(isa IN_LIST RESPSCOPE_SIMD_ISAS)
    string(APPEND sets_lines "#define RESPSCOPE_SIMD_ENTRY_${isa}(table) (&(table))\n"
      "#define RESPSCOPE_SIMD_RUNS_${isa}() (${test})\n")
  else()
    string(APPEND sets_lines "#define RESPSCOPE_SIMD_ENTRY_${isa}(table) nullptr\n"
      "#define RESPSCOPE_SIMD_RUNS_${isa}() false\n")
  endif()
endforeach()
set(RESPSCOPE_SIMD_GENERATED ${PROJECT_BINARY_DIR}/generated/include)
file(CONFIGURE OUTPUT ${RESPSCOPE_SIMD_GENERATED}/respscope/simd/sets.h CONTENT
"// Written by cmake/RespscopeSimd.cmake from its list of instruction sets (do not edit).
#pragma once

// X(set, ...) for every set, narrowest first: the order of respscope::simd::Isa.
#define RESPSCOPE_SIMD_SETS(X, ...)${sets_list}
#define RESPSCOPE_SIMD_SET_COUNT ${sets_count}

// Per set: its entry in a dispatch table (the table's address, or nullptr when this build does
// not compile its units), and whether the processor runs it (x86 only: the other
// processors build scalar alone).
${sets_lines}")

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
