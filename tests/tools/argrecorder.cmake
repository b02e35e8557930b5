# The stand-in outside program that records its arguments (argrecorder.cpp).
add_executable(argrecorder ${CMAKE_CURRENT_LIST_DIR}/argrecorder.cpp)
set_target_properties(argrecorder PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
