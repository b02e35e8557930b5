add_library(cdwindow_rip_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/riphelpers.cpp)
target_link_libraries(cdwindow_rip_test_support PUBLIC cdwindow_rip test_support common_bass)

varelune_add_test(cdwindow_rip_targets_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rip_targets_test.cpp
  LIBS cdwindow_rip_test_support common_ape
  TIMEOUT 600)
add_dependencies(cdwindow_rip_targets_test audio_libraries plugins)

varelune_add_test(cdwindow_lookup_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/lookup_test.cpp
  LIBS cdwindow_test_fixture cddb_test_support Qt6::Test
  GUI TIMEOUT 300)
add_dependencies(cdwindow_lookup_test regdiscora Discora audio_libraries)

varelune_add_test(cdwindow_rippage_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rippage_test.cpp
  LIBS cdwindow_rip_test_support cdwindow
  GUI TIMEOUT 300)
add_dependencies(cdwindow_rippage_test audio_libraries plugins)
