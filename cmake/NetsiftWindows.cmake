# The Windows deliverables, NETSIFT.DLL and SIFTSHOW.EXE, made from the targets that
# the native build defines (netsift and siftshow). Included at the end of the top-level
# CMakeLists.txt in Windows builds only.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(NETSIFT_WINDOWS_DEF_SUFFIX -x64)
else()
  set(NETSIFT_WINDOWS_DEF_SUFFIX "")
endif()

# The DLL's export table comes only from its module-definition file: base 100, the
# four exports at fixed ordinals (the header's NETSIFT_API adds no export of its own).
target_sources(netsift PRIVATE ${PROJECT_SOURCE_DIR}/netsift/netsift${NETSIFT_WINDOWS_DEF_SUFFIX}.def)
set_target_properties(netsift PROPERTIES
  PREFIX ""
  OUTPUT_NAME NETSIFT
  SUFFIX .DLL
  IMPORT_PREFIX lib
  IMPORT_SUFFIX .dll.a)

# SIFTSHOW.EXE binds to the DLL through its import table, by ordinal 101 and no name,
# so it links an import library made from a module-definition file, not the DLL's own.
set(NETSIFT_ORDINAL_DEF ${PROJECT_SOURCE_DIR}/siftshow/netsift-ordinals${NETSIFT_WINDOWS_DEF_SUFFIX}.def)
set(NETSIFT_ORDINAL_IMPLIB ${CMAKE_BINARY_DIR}/lib/libnetsift-ordinals.a)
add_custom_command(OUTPUT ${NETSIFT_ORDINAL_IMPLIB}
  COMMAND ${CMAKE_DLLTOOL} --input-def ${NETSIFT_ORDINAL_DEF} --output-lib ${NETSIFT_ORDINAL_IMPLIB}
  DEPENDS ${NETSIFT_ORDINAL_DEF}
  COMMENT "Import library binding decodePacket by ordinal")
add_custom_target(netsift_ordinal_implib DEPENDS ${NETSIFT_ORDINAL_IMPLIB})

add_library(netsift_by_ordinal SHARED IMPORTED GLOBAL)
set_target_properties(netsift_by_ordinal PROPERTIES
  IMPORTED_IMPLIB ${NETSIFT_ORDINAL_IMPLIB}
  INTERFACE_INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR}/include)

if(TARGET siftshow)
  get_target_property(siftshowLibraries siftshow LINK_LIBRARIES)
  list(TRANSFORM siftshowLibraries REPLACE "^(netsift|netsift::netsift)$" netsift_by_ordinal)
  set_property(TARGET siftshow PROPERTY LINK_LIBRARIES ${siftshowLibraries})
  # The program is useless without the DLL beside it: build both together.
  add_dependencies(siftshow netsift_ordinal_implib netsift)
  set_target_properties(siftshow PROPERTIES OUTPUT_NAME SIFTSHOW SUFFIX .EXE)
endif()

# The library's unit tests need the Linux stand-ins' test hooks; the Windows build is
# checked from outside: its export and import tables, and its programs under wine64.
option(NETSIFT_BUILD_WINDOWS_TESTS "Check the Windows deliverables" ON)
if(NETSIFT_BUILD_WINDOWS_TESTS)
  enable_testing()
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/windows ${CMAKE_BINARY_DIR}/tests/windows)
endif()
