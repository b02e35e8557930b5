varelune_add_test(common_ape_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cmacaudiosimple_test.cpp
  LIBS common_ape ape_test_signals Qt6::Test)
