netsift_add_test(frame_dissector_tests
  frame_dissector_test.cpp
  LIBS netsift_test_support)
# The sample program's built-in frames are among the frames dissected.
target_include_directories(frame_dissector_tests PRIVATE ${PROJECT_SOURCE_DIR})

# The shipped protocol descriptions, read from the folder the build compiles them into.
if(TARGET netsift_data_files)
  netsift_add_test(protocol_content_tests
    protocol_content_test.cpp
    LIBS netsift_test_support
    WORKDIR ${NETSIFT_OUTPUT_DIR})
  target_include_directories(protocol_content_tests PRIVATE ${PROJECT_SOURCE_DIR})
  add_dependencies(protocol_content_tests netsift_data_files)
endif()
