# Runs a target test image in the emulator. It passes when the image exits
# through semihosting with status 0 after printing "all checks passed" (a run
# that merely uses up its time budget fails), and, when EXPECTED_LINE is given,
# when the whole serial output is that line and a newline.
# Usage: cmake -DEMULATOR=<console-emu> -DIMAGE=<elf> -DJSON=<file> [-DEXPECTED_LINE=<text>]
#              -P run_target_image.cmake
execute_process(COMMAND ${EMULATOR} --semihosting --ms 3000 --json ${JSON} ${IMAGE}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}${errors}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${IMAGE} ended with status ${status}")
endif()
if(NOT output MATCHES "all checks passed\n")
  message(FATAL_ERROR "${IMAGE} did not finish its checks")
endif()
if(DEFINED EXPECTED_LINE)
  file(READ ${JSON} summary)
  string(JSON uart GET "${summary}" uart)
  if(NOT uart STREQUAL "${EXPECTED_LINE}\n")
    message(FATAL_ERROR "serial output was [${uart}], expected [${EXPECTED_LINE}\\n]")
  endif()
endif()
