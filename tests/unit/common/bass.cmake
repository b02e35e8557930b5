# The binding module against the real libraries and a fake one.
add_library(fakebass_partial SHARED ${CMAKE_CURRENT_LIST_DIR}/fakebass_partial.cpp)
target_link_libraries(fakebass_partial PRIVATE varelune_settings)
set_target_properties(fakebass_partial PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin CXX_VISIBILITY_PRESET hidden)

varelune_add_test(common_bass_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/modbass_test.cpp
  LIBS common_bass
  TIMEOUT 60)
add_dependencies(common_bass_test fakebass_partial Bass BassEnc BassCD)
