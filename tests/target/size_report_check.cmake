# The firmware build's size report has a line for every program it makes: for
# each <name>.elf at the top of the firmware build, "<name>.elf: flash N of
# 262144 bytes", N the size of its raw image <name>.bin, and its RAM.
#   FIRMWARE_DIR: the firmware build.
file(GLOB images RELATIVE ${FIRMWARE_DIR} ${FIRMWARE_DIR}/*.elf)
if(NOT images)
  message(FATAL_ERROR "no program in ${FIRMWARE_DIR}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${FIRMWARE_DIR} --target size_report
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the size report failed:\n${output}${errors}")
endif()
set(report "${output}${errors}")
foreach(image IN LISTS images)
  string(REGEX REPLACE "\\.elf$" ".bin" raw ${image})
  file(SIZE ${FIRMWARE_DIR}/${raw} flash)
  string(REPLACE "." "\\." name ${image})
  if(NOT report MATCHES "(^|\n)${name}: flash ${flash} of 262144 bytes \\([0-9.]+%\\), RAM [0-9]+ of 32768 bytes")
    message(FATAL_ERROR "no line of ${image} with flash ${flash} in the size report:\n${report}")
  endif()
endforeach()
