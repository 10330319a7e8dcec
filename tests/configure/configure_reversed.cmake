# Script mode: copies SOURCE_DIR into WORK_DIR/source (without build trees, the page's
# packages and the repository), reverses the order of the add_subdirectory lines of
# tools/CMakeLists.txt, and configures the copy with the tests and benchmarks on.
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${SOURCE_DIR}/ DESTINATION ${WORK_DIR}/source
  PATTERN .git EXCLUDE PATTERN node_modules EXCLUDE REGEX "^${SOURCE_DIR}/build[^/]*" EXCLUDE)

set(tools ${WORK_DIR}/source/tools/CMakeLists.txt)
file(STRINGS ${tools} lines)
set(other)
set(subdirs)
foreach(line IN LISTS lines)
  if(line MATCHES "^add_subdirectory\\(")
    list(APPEND subdirs "${line}")
  else()
    list(APPEND other "${line}")
  endif()
endforeach()
list(LENGTH subdirs count)
if(count LESS 2)
  message(FATAL_ERROR "tools/CMakeLists.txt: ${count} add_subdirectory lines, nothing to reverse")
endif()
list(REVERSE subdirs)
list(APPEND other ${subdirs})
list(JOIN other "\n" text)
file(WRITE ${tools} "${text}\n")
message(STATUS "tools in the order: ${subdirs}")

execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK_DIR}/source -B ${WORK_DIR}/build
  -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_C_COMPILER=${C_COMPILER}
  -DRESPSCOPE_BUILD_TESTS=ON -DRESPSCOPE_BUILD_BENCH=ON
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the tree with the tools reversed does not configure: ${rc}\n${out}\n${err}")
endif()
