netsift_add_test(field_walk_tests
  ${CMAKE_CURRENT_LIST_DIR}/field_walk_test.cpp
  LIBS netsift_test_support)
target_sources(field_walk_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/names/name_table_builder.cpp)
# The reduced data files of repeated groups, read in place.
target_compile_definitions(field_walk_tests PRIVATE NETSIFT_WALK_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/walk-fixtures")
