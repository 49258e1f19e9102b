# What the ConsoleSdk package brings to a project once its compiler is the
# console's: run at the end of project() (or by the package itself when
# found after a project() with the cross toolchain already given).
include_guard(DIRECTORY)
get_filename_component(CONSOLE_SDK_PREFIX ${CMAKE_CURRENT_LIST_DIR}/../../.. ABSOLUTE)
set(CONSOLE_SDK_TOOLS_DIR ${CONSOLE_SDK_PREFIX}/lib/console-sdk)
set(CONSOLE_LINKER_SCRIPT ${CONSOLE_SDK_TOOLS_DIR}/image.ld CACHE INTERNAL "the memory map")
set(CONSOLE_ASSETS ${CONSOLE_SDK_PREFIX}/bin/console-assets)

include(${CMAKE_CURRENT_LIST_DIR}/console_settings.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ConsoleSdkTargets.cmake)
# The framework's objects go on the link line before the program's, where
# the framework's own build puts them, so that an image comes out the same
# byte for byte: CMake would put an imported target's objects after them.
get_target_property(framework_objects ConsoleSdk::framework IMPORTED_OBJECTS_RELEASE)
set_target_properties(ConsoleSdk::framework PROPERTIES
  IMPORTED_OBJECTS_RELEASE ""
  INTERFACE_LINK_OPTIONS "${framework_objects}"
  INTERFACE_LINK_DEPENDS "${framework_objects}")
include(${CMAKE_CURRENT_LIST_DIR}/valid_code_checksum.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/console_program.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/console_assets.cmake)

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_console_size_report)
