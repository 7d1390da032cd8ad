# The name table loader, over files that the tests compile with netsift-data's own code
# (so they need the tools).
if(NOT TARGET netsift_data_compiler)
  return()
endif()
netsift_add_test(name_loader_tests
  name_file_test.cpp
  name_extension_test.cpp
  LIBS netsift_test_support netsift_data_fixtures)
