# Tests of the shared shell modules (common/shell.cmake).
varelune_add_test(common_shell_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/bytesize_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/genres_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/id3v1_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/outputfolder_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/paths_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/process_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tray_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/version_test.cpp
  LIBS common_shell TIMEOUT 120)
add_dependencies(common_shell_test argrecorder)

varelune_add_test(common_shell_ui_test GUI
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/filedialog_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/listcolumn_test.cpp
  LIBS common_shell_ui TIMEOUT 120)
