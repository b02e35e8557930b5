# The lookup and the rip of the CD window. cdwindow_rip is widget-free: the
# rip page's tables and command lines, safe track names, the rip driver over
# small interfaces and the lookup control called by dispatch id.
add_library(cdwindow_rip STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ripformats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ripcommandlines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tracknames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ripfiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ripdriver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/disclookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ripaudio.cpp)
target_link_libraries(cdwindow_rip PUBLIC
  varelune_settings Qt6::Core platform_shell platform_com common_shell common_bass common_ape drivers
  encoding)

# The options page, the lookup buttons and the two start buttons: a part of
# the form, created by frmConvert with the page Frm2.
target_sources(cdwindow PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/rippart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rippart_options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rippart_rip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rippart_lookup.cpp)
target_link_libraries(cdwindow PUBLIC cdwindow_rip common_shell_ui platform_shell_ui)
