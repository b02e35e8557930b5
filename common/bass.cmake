# The binding to the audio libraries (loaded at run time from the program
# folder), the CD window's sync callbacks and the WMA rate notice. Widget-free.
add_library(common_bass STATIC ${CMAKE_CURRENT_LIST_DIR}/modbass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wmanotice.cpp)
target_link_libraries(common_bass PUBLIC varelune_settings platform_base platform_shell Qt6::Core
  ${CMAKE_DL_LIBS})
# The libraries themselves land in the program folder with the program.
add_dependencies(common_bass Bass BassEnc BassCD)
target_link_libraries(common INTERFACE common_bass)
