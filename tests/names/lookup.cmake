netsift_add_test(names_lookup_tests
  name_lookup_test.cpp
  name_table_builder.cpp
  LIBS netsift_test_support)

# The shipped SYSTEM.BIN against its sources, read through the compiler's own parser.
if(TARGET netsift_data_compiler AND TARGET netsift_data_files)
  netsift_add_test(names_shipped_tests
    shipped_names_test.cpp
    LIBS netsift_test_support netsift_data_compiler
    WORKDIR ${NETSIFT_OUTPUT_DIR})
  target_compile_definitions(names_shipped_tests PRIVATE
    NETSIFT_NAMES_SOURCE_DIR="${PROJECT_SOURCE_DIR}/data/names")
  add_dependencies(names_shipped_tests netsift_data_files)
endif()
