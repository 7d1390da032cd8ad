# netsift_add_test(NAME SOURCES... [LIBS ...] [WORKDIR dir])
# One GoogleTest executable; its tests are registered with CTest one by one.
include(GoogleTest)

if(CMAKE_CROSSCOMPILING AND EXISTS /usr/src/googletest/CMakeLists.txt AND NOT TARGET gtest)
  # Debian's GoogleTest package ships no 32-bit libraries: build them from its sources.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Newer GoogleTest sources name their targets GTest::* themselves.
  foreach(gtestTarget gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${gtestTarget})
      add_library(GTest::${gtestTarget} ALIAS ${gtestTarget})
    endif()
  endforeach()
elseif(NOT TARGET GTest::gtest)
  find_package(GTest REQUIRED)
endif()

function(netsift_add_test name)
  cmake_parse_arguments(ARG "" "WORKDIR" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  if(NOT ARG_WORKDIR)
    set(ARG_WORKDIR ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  gtest_discover_tests(${name} WORKING_DIRECTORY ${ARG_WORKDIR} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TZ=UTC")
endfunction()
