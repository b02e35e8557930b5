# Shared modules of the shell: tray notices, processes, paths, the output
# folder, sizes, the run's message pump, the
# system check, ID3 version 1 tags and the genre list (widget-free), and
# the dialogs and list sizing (widgets).
add_library(common_shell STATIC
  ${CMAKE_CURRENT_LIST_DIR}/tray.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/outputfolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bytesize.cpp
  ${CMAKE_CURRENT_LIST_DIR}/version.cpp
  ${CMAKE_CURRENT_LIST_DIR}/id3v1.cpp
  ${CMAKE_CURRENT_LIST_DIR}/genres.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runevents.cpp)
target_link_libraries(common_shell PUBLIC varelune_settings platform_shell platform_base)

add_library(common_shell_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/filedialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/listcolumn.cpp)
target_link_libraries(common_shell_ui PUBLIC common_shell platform_shell_ui Qt6::Widgets)

target_link_libraries(common INTERFACE common_shell)
