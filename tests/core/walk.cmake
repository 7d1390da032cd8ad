netsift_add_test(field_walk_tests
  ${CMAKE_CURRENT_LIST_DIR}/field_walk_test.cpp
  LIBS netsift_test_support)
