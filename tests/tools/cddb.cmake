# The loopback CDDB server's C++ side: starts tests/tools/cddb_server.py per
# fixture and reads what it recorded.
add_library(cddb_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/../support/cddbserver.cpp)
target_link_libraries(cddb_test_support PUBLIC test_support Qt6::Core Qt6::Network)
