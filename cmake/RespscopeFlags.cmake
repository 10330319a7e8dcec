# Compiler flags shared by every target: warnings, exact floating point, optional sanitizers.
add_library(respscope_flags INTERFACE)
target_compile_options(respscope_flags INTERFACE
  -Wall -Wextra
  # Results must not depend on the target CPU: no fused multiply-add contraction,
  # and complex arithmetic keeps its full semantics (no limited-range shortcuts).
  -ffp-contract=off
  -fno-fast-math
  $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-fno-cx-limited-range>
  # GCC notes that vector arguments of internal functions changed ABI in GCC 4.6; none of them
  # crosses a library boundary.
  $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-psabi>
  $<$<BOOL:${RESPSCOPE_STRICT}>:-Werror>)
if(RESPSCOPE_SANITIZE)
  target_compile_options(respscope_flags INTERFACE -fsanitize=${RESPSCOPE_SANITIZE}
    -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(respscope_flags INTERFACE -fsanitize=${RESPSCOPE_SANITIZE})
endif()
