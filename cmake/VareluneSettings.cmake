# Compiler settings shared by every target of the project.
add_library(varelune_settings INTERFACE)
target_compile_options(varelune_settings INTERFACE -Wall -Wextra -pedantic)
if(VARELUNE_WERROR)
  target_compile_options(varelune_settings INTERFACE -Werror)
endif()
target_compile_definitions(varelune_settings INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_USE_QSTRINGBUILDER
  QT_DISABLE_DEPRECATED_BEFORE=0x060400)
target_include_directories(varelune_settings INTERFACE ${CMAKE_SOURCE_DIR})

# Undefined behaviour stops the program, so a test that meets it fails.
if(VARELUNE_SANITIZE)
  target_compile_options(varelune_settings INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(varelune_settings INTERFACE -fsanitize=address,undefined)
endif()
