# The firmware's part of the installed kit (the host build installs it with
# the rest): the framework's headers and compiled objects, the memory map,
# the link step's and the asset step's scripts, the valid-code checksum step
# built for the build machine, and the cross toolchain file. The framework installs as
# objects, not as an archive, so that a program links exactly as in this
# tree: an archive would leave out the vector table and the start-up, which
# nothing calls by name.
set(kit_cmake_dir lib/cmake/ConsoleSdk)
set(kit_lib_dir lib/console-sdk)

set(kit_source_dir share/console-sdk/source)
set(kit_layers runtime hardware display framework)

# The kit's objects are the framework's compiled once more, the same code,
# with debug information that names the sources under /console-sdk/source
# rather than in this tree; a starter project's gdb script (console-new)
# maps that onto the copy of the sources the kit installs.
get_target_property(framework_sources framework SOURCES)
add_library(framework_kit OBJECT ${framework_sources})
set_target_properties(framework_kit PROPERTIES EXPORT_NAME framework)
foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES COMPILE_OPTIONS INTERFACE_COMPILE_OPTIONS)
  get_target_property(value framework ${property})
  set_target_properties(framework_kit PROPERTIES ${property} "${value}")
endforeach()
target_compile_options(framework_kit PRIVATE -fdebug-prefix-map=${CMAKE_CURRENT_SOURCE_DIR}=/console-sdk/source
                                             -fdebug-prefix-map=${CMAKE_CURRENT_BINARY_DIR}=/console-sdk/build)

install(TARGETS framework_kit EXPORT ConsoleSdkTargets OBJECTS DESTINATION ${kit_lib_dir}/objects)
install(EXPORT ConsoleSdkTargets NAMESPACE ConsoleSdk:: DESTINATION ${kit_cmake_dir})
install(DIRECTORY ${kit_layers} DESTINATION include/console-sdk FILES_MATCHING PATTERN "*.hpp")
install(DIRECTORY ${kit_layers} DESTINATION ${kit_source_dir} FILES_MATCHING PATTERN "*.hpp" PATTERN "*.cpp")
install(FILES ${CONSOLE_LINKER_SCRIPT} DESTINATION ${kit_lib_dir})
install(PROGRAMS ${VALID_CODE_CHECKSUM} DESTINATION ${kit_lib_dir})
install(FILES
  cmake/console_settings.cmake
  cmake/console_program.cmake
  cmake/console_assets.cmake
  cmake/check_no_float.cmake
  cmake/size_report.cmake
  ../cmake/valid_code_checksum.cmake
  ../cmake/arm-none-eabi.cmake
  DESTINATION ${kit_cmake_dir})
