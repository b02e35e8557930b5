# The APE codec wrapper cMACAudioSimple over the codec library.
add_library(common_ape STATIC ${CMAKE_CURRENT_LIST_DIR}/cmacaudiosimple.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cmacaudiosimple.h)
target_link_libraries(common_ape PUBLIC varelune_settings platform_ape platform_base Qt6::Core)
target_link_libraries(common INTERFACE common_ape)
