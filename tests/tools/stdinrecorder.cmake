# stdinrecorder: a fake encoder that records its standard input.
add_executable(stdinrecorder ${CMAKE_CURRENT_LIST_DIR}/stdinrecorder.cpp)
target_link_libraries(stdinrecorder PRIVATE varelune_settings)
set_target_properties(stdinrecorder PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
