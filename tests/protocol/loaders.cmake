# The protocol description loader and template appends, over data files that the tests
# compile with netsift-data's own code (so they need the tools).
if(NOT TARGET netsift_data_compiler)
  return()
endif()
netsift_add_test(protocol_loader_tests
  protocol_file_test.cpp
  template_append_test.cpp
  parse_graph_test.cpp
  LIBS netsift_test_support netsift_data_fixtures)
# The graph tests compile the shipped sources, with additions of their own.
target_compile_definitions(protocol_loader_tests PRIVATE NETSIFT_DATA_SOURCE_DIR="${PROJECT_SOURCE_DIR}/data")

netsift_add_test(hostile_data_tests hostile_data_test.cpp LIBS netsift_test_support netsift_data_fixtures netsift_golden_frames)
target_compile_definitions(hostile_data_tests PRIVATE NETSIFT_HOSTILE_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
