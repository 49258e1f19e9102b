# The firmware's part of the installed kit (the host build installs it with
# the rest): the framework's headers and compiled objects, the memory map,
# the link step's and the asset step's scripts, the valid-code checksum step
# built for the build machine, and the cross toolchain file. The framework installs as
# objects, not as an archive, so that a program links exactly as in this
# tree: an archive would leave out the vector table and the start-up, which
# nothing calls by name.
set(kit_cmake_dir lib/cmake/ConsoleSdk)
set(kit_lib_dir lib/console-sdk)

install(TARGETS framework EXPORT ConsoleSdkTargets OBJECTS DESTINATION ${kit_lib_dir}/objects)
install(EXPORT ConsoleSdkTargets NAMESPACE ConsoleSdk:: DESTINATION ${kit_cmake_dir})
install(DIRECTORY runtime hardware display framework DESTINATION include/console-sdk
        FILES_MATCHING PATTERN "*.hpp")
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
