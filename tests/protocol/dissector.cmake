netsift_add_test(frame_dissector_tests
  frame_dissector_test.cpp
  LIBS netsift_test_support)
# The sample program's built-in frames are among the frames dissected.
target_include_directories(frame_dissector_tests PRIVATE ${PROJECT_SOURCE_DIR})
