# The asset step: files of a program made into constant data that it compiles.
#
#   add_console_assets(<target>
#     IMAGE <file.png> [NAME <name>] [DEPTH 1|2|4|8|16] [FRAME <w>x<h>] [REDUCE]
#     TILES <file.png> [NAME <name>] [DEPTH 1|2|4|8|16] [REDUCE]
#     MAP   <file.json> [NAME <name>] [LAYER <layer>]
#     SOUND <file.wav> RATE <samples per second> [NAME <name>]
#     ...)
#
# Each entry becomes a constant `up_assets::<name>` (an up_image::uc_Image, a
# uc_TileMap or an up_sound::uc_Sample; the name is the file's stem unless
# given), declared in the header <target>_assets.hpp that the target's sources
# include. IMAGE is a picture or, with FRAME, a sheet of equal frames; TILES a
# tile set of 8 x 8 tiles; MAP a tile layer of a Tiled JSON map (LAYER names it
# when there are several); SOUND a sound resampled to RATE. DEPTH is, unless
# given, the least that holds the colours for IMAGE and 8 for TILES; REDUCE
# lowers the colours to the depth's count instead of refusing. An entry is made again when its file changes.
#
# The converter is the program that CONSOLE_ASSETS names (a path or, in the
# same build, the target console-assets). Bad input stops the build with one
# line naming the file and what is wrong.

function(add_console_assets target)
  if(NOT CONSOLE_ASSETS)
    message(FATAL_ERROR "add_console_assets: CONSOLE_ASSETS, the path of console-assets, is not set")
  endif()
  set(directory ${CMAKE_CURRENT_BINARY_DIR}/${target}_assets)
  file(MAKE_DIRECTORY ${directory})
  set(kinds IMAGE TILES MAP SOUND)
  set(headers)
  set(entry)
  # The entries, each a list from its kind up to the next kind.
  foreach(word IN LISTS ARGN ITEMS END)
    if(word IN_LIST kinds OR word STREQUAL "END")
      if(entry)
        _console_asset(${target} ${directory} ${entry})
        list(APPEND headers ${_console_asset_header})
      endif()
      set(entry ${word})
    else()
      list(APPEND entry ${word})
    endif()
  endforeach()

  set(includes "#pragma once\n// The assets of ${target}, made by the build.\n")
  foreach(header IN LISTS headers)
    get_filename_component(header_name ${header} NAME)
    string(APPEND includes "#include \"${target}_assets/${header_name}\"\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}_assets.hpp CONTENT "${includes}")
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# One entry: the command that makes its header and source, and the source
# added to the target. Sets _console_asset_header in the caller.
function(_console_asset target directory kind file)
  cmake_parse_arguments(PARSE_ARGV 4 asset "REDUCE" "NAME;DEPTH;FRAME;LAYER;RATE" "")
  if(asset_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "add_console_assets: ${kind} ${file}: unexpected ${asset_UNPARSED_ARGUMENTS}")
  endif()
  get_filename_component(file ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT asset_NAME)
    get_filename_component(asset_NAME ${file} NAME_WE)
    string(MAKE_C_IDENTIFIER ${asset_NAME} asset_NAME)
  endif()
  string(TOLOWER ${kind} command)
  set(options)
  foreach(option DEPTH FRAME LAYER RATE)
    if(DEFINED asset_${option})
      string(TOLOWER ${option} flag)
      list(APPEND options --${flag} ${asset_${option}})
    endif()
  endforeach()
  if(asset_REDUCE)
    list(APPEND options --reduce)
  endif()
  set(header ${directory}/${asset_NAME}.hpp)
  set(source ${directory}/${asset_NAME}.cpp)
  set(depfile ${directory}/${asset_NAME}.d)
  add_custom_command(OUTPUT ${header} ${source}
    COMMAND ${CONSOLE_ASSETS} ${command} ${file} --out ${directory} --name ${asset_NAME} ${options}
            --depfile ${depfile}
    DEPENDS ${file} ${CONSOLE_ASSETS}
    DEPFILE ${depfile}
    COMMENT "Making asset ${asset_NAME} of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${header} ${source})
  set(_console_asset_header ${header} PARENT_SCOPE)
endfunction()
