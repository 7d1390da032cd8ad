netsift_add_test(names_lookup_tests
  name_lookup_test.cpp
  name_table_builder.cpp
  LIBS netsift_test_support)
