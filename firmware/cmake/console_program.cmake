# Building programs on the framework. Included by firmware/CMakeLists.txt
# and by the installed kit's package, after the framework's target
# ConsoleSdk::framework, CONSOLE_LINKER_SCRIPT (the memory map) and
# valid_code_checksum.cmake.
#
#   add_console_program(<name> <sources>...)
#
# builds the program <name> from its own sources (its main, its states and the
# definition of up_nivra::programScreen, see framework/program.hpp) and the
# framework into <name>.elf, .bin, .hex and .map at the top of the build; the build ends with a line of the flash and RAM it takes.
#
#   add_console_image(<name> <sources>...)
#
# is the link alone, <name>.elf and .map beside the target's other outputs,
# with the boot ROM's valid-code checksum written into its vector table:
# what every image gets, the test images included.
#
# The functions find their helper scripts (the float check, the size report)
# from their own folder, so that they may be called from any directory,
# another project's included.

# The framework's memory map and the run-time entries it replaces: the heap
# (malloc and its growth hook) and exit, which hands over to the loader.
function(add_console_image name)
  set(linker_script ${CONSOLE_LINKER_SCRIPT})
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE ConsoleSdk::framework)
  set_target_properties(${name} PROPERTIES SUFFIX .elf LINK_DEPENDS ${linker_script})
  target_link_options(${name} PRIVATE
    -T${linker_script}
    -Wl,-Map=$<TARGET_FILE_DIR:${name}>/${name}.map
    -Wl,--wrap=malloc -Wl,--wrap=_sbrk -Wl,--wrap=exit
    -Wl,--require-defined=__wrap_exit)
  add_valid_code_checksum(${name})
  # The build fails when floating-point code is linked in.
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DELF=$<TARGET_FILE:${name}>
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check_no_float.cmake
    VERBATIM)
endfunction()

function(add_console_program name)
  add_console_image(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:${name}> ${CMAKE_BINARY_DIR}/${name}.bin
    COMMAND ${CMAKE_OBJCOPY} -O ihex $<TARGET_FILE:${name}> ${CMAKE_BINARY_DIR}/${name}.hex
    BYPRODUCTS ${CMAKE_BINARY_DIR}/${name}.bin ${CMAKE_BINARY_DIR}/${name}.hex
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY CONSOLE_PROGRAMS ${name})
endfunction()

# add_console_size_report(<after>...): the target that prints every program's
# line of flash and RAM, once the programs and the targets <after> are built,
# so that the lines come last in the build's output.
function(add_console_size_report)
  get_property(programs GLOBAL PROPERTY CONSOLE_PROGRAMS)
  set(commands)
  foreach(program IN LISTS programs)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -DSIZE=${CMAKE_SIZE} -DELF=$<TARGET_FILE:${program}>
                                 -DFLASH_BYTES=262144 -DRAM_BYTES=32768
                                 -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/size_report.cmake)
  endforeach()
  add_custom_target(size_report ALL ${commands} DEPENDS ${programs} ${ARGN} VERBATIM)
endfunction()
