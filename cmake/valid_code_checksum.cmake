# The post-link step that makes an ELF image one the chip's boot ROM starts:
# valid-code-checksum (built here for the build machine) writes the checksum
# into word 7 of the vector table and fails the build when the word at 0x2FC
# is a code-read-protection pattern. Make .bin and .hex files after it.
#
#   add_valid_code_checksum(<target>)   for an executable target
#   ${VALID_CODE_CHECKSUM} <file.elf>   the command itself, for custom commands;
#                                       they depend on ${VALID_CODE_CHECKSUM}
include_guard(GLOBAL)

# The installed kit brings the step built: its package names the folder in
# CONSOLE_SDK_TOOLS_DIR before it includes this file.
if(CONSOLE_SDK_TOOLS_DIR)
  set(VALID_CODE_CHECKSUM ${CONSOLE_SDK_TOOLS_DIR}/valid-code-checksum CACHE INTERNAL "the post-link step")
  add_custom_target(valid_code_checksum_step)
else()
  find_program(HOST_CXX NAMES c++ g++ REQUIRED)
  # Cached, so that images defined outside the folder that included this file see it.
  set(VALID_CODE_CHECKSUM ${CMAKE_BINARY_DIR}/valid-code-checksum CACHE INTERNAL "the post-link step")
  set(valid_code_checksum_source ${CMAKE_CURRENT_LIST_DIR}/valid_code_checksum.cpp)
  add_custom_command(OUTPUT ${VALID_CODE_CHECKSUM}
    COMMAND ${HOST_CXX} -std=c++20 -O2 -Wall -Wextra -o ${VALID_CODE_CHECKSUM} ${valid_code_checksum_source}
    DEPENDS ${valid_code_checksum_source}
    COMMENT "Building the valid-code checksum step for the build machine"
    VERBATIM)
  add_custom_target(valid_code_checksum_step DEPENDS ${VALID_CODE_CHECKSUM})
endif()

function(add_valid_code_checksum target)
  add_dependencies(${target} valid_code_checksum_step)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${VALID_CODE_CHECKSUM} $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()
