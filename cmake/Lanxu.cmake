# Shared build helpers.

set(LANXU_WARNINGS -Wall -Wextra)

# lanxu_library(<target> DIR <folder> [RECURSE] [EXCLUDE <subfolder>...] DEPS <targets>...)
# One library per source folder; its sources are the .cpp/.h files found there.
function(lanxu_library target)
  cmake_parse_arguments(L "RECURSE" "DIR" "EXCLUDE;DEPS" ${ARGN})
  if(L_RECURSE)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${L_DIR}/*.cpp ${L_DIR}/*.h)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${L_DIR}/*.cpp ${L_DIR}/*.h)
  endif()
  foreach(ex IN LISTS L_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${L_DIR}/${ex}/")
  endforeach()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE ${LANXU_WARNINGS})
  target_link_libraries(${target} PUBLIC ${L_DEPS})
endfunction()

# lanxu_test(<target> DIR <folder> [EXCLUDE <subfolder>...] DEPS <targets>...)
# One GoogleTest executable per test folder, every .cpp below it.
function(lanxu_test target)
  cmake_parse_arguments(T "" "DIR" "EXCLUDE;DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${T_DIR}/*.cpp ${T_DIR}/*.h)
  foreach(ex IN LISTS T_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${T_DIR}/${ex}/")
  endforeach()
  add_executable(${target} ${srcs})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_options(${target} PRIVATE ${LANXU_WARNINGS})
  target_link_libraries(${target} PRIVATE lanxu_testsupport ${T_DEPS})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANXU_SOURCE_DIR=${PROJECT_SOURCE_DIR};LANXU_BUILD_PROGRAM_DIR=${LANXU_PROGRAM_DIR}")
endfunction()
