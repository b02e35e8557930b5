# The recorder of a process's syncs and renames, linked into the tests that
# check their order (syncorder.cpp).
add_library(syncorder SHARED ${CMAKE_CURRENT_LIST_DIR}/syncorder.cpp)
target_link_libraries(syncorder PRIVATE varelune_settings ${CMAKE_DL_LIBS})
target_include_directories(syncorder PUBLIC ${CMAKE_SOURCE_DIR})
