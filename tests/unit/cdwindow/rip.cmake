varelune_add_test(cdwindow_rip_tables_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ripcommandlines_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tracknames_test.cpp
  LIBS cdwindow_rip
  TIMEOUT 60)

varelune_add_test(cdwindow_rip_driver_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ripdriver_test.cpp
  LIBS cdwindow_rip test_support
  TIMEOUT 60)
