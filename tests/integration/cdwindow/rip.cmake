add_library(cdwindow_rip_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/riphelpers.cpp)
target_link_libraries(cdwindow_rip_test_support PUBLIC cdwindow_rip test_support common_bass)

# The CD window over the shared disc, for the tests that rip through its buttons.
add_library(cdwindow_rip_window_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/ripwindow.cpp)
target_link_libraries(cdwindow_rip_window_test_support PUBLIC cdwindow_rip_test_support cdwindow)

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
  LIBS cdwindow_rip_test_support cdwindow Qt6::Test
  GUI TIMEOUT 300)
add_dependencies(cdwindow_rippage_test audio_libraries plugins)

# Every end of a rip through the window: one test process per group of
# targets, so that the groups run side by side.
varelune_add_test(cdwindow_rip_ends_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rip_ends_test.cpp
  LIBS cdwindow_rip_window_test_support
  GUI TIMEOUT 600)
add_dependencies(cdwindow_rip_ends_test audio_libraries plugins)
get_test_property(cdwindow_rip_ends_test ENVIRONMENT rip_ends_environment)
get_test_property(cdwindow_rip_ends_test TIMEOUT rip_ends_timeout)
set_tests_properties(cdwindow_rip_ends_test PROPERTIES DISABLED TRUE)
foreach(group "T0_:T1_:T2_:T3_" "T4_:T5_:T6_" "T7_:T8_:T9_" "T10_:T11_:T12_:Goes*:Tag*")
  string(REPLACE ":" ";" prefixes "${group}")
  set(filter "")
  foreach(prefix ${prefixes})
    if(prefix MATCHES "^T[0-9]")
      string(APPEND filter "Rip/EveryEnd.*/${prefix}*:")
    else()
      string(APPEND filter "RipEnds.${prefix}:")
    endif()
  endforeach()
  string(REGEX REPLACE "[^A-Za-z0-9]+" "_" suffix "${group}")
  string(REGEX REPLACE "_$" "" suffix "${suffix}")
  add_test(NAME cdwindow_rip_ends_${suffix}_test COMMAND cdwindow_rip_ends_test --gtest_filter=${filter})
  set_tests_properties(cdwindow_rip_ends_${suffix}_test PROPERTIES
    ENVIRONMENT "${rip_ends_environment}" TIMEOUT ${rip_ends_timeout})
endforeach()

# A rip onto a small file system of its own (a skip where it cannot be mounted).
varelune_add_test(cdwindow_rip_full_disk_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rip_full_disk_test.cpp
  LIBS cdwindow_rip_test_support cdwindow
  GUI TIMEOUT 600)
add_dependencies(cdwindow_rip_full_disk_test audio_libraries plugins)

# The ends no handler sees: a disc of longer tracks, so a test program of its own.
varelune_add_test(cdwindow_rip_hard_ends_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rip_hard_ends_test.cpp
  LIBS cdwindow_rip_window_test_support
  GUI TIMEOUT 900)
add_dependencies(cdwindow_rip_hard_ends_test audio_libraries plugins)
