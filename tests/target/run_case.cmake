# Runs an image in the emulator with extra options and checks the outcome.
#   EMULATOR, IMAGE, JSON, MS; OPTIONS: emulator options separated by "|".
#   CHECKS: the run ends through semihosting with status 0 after
#           "all checks passed" (a run that uses up its time fails);
#   EXPECTED_LINE: with CHECKS, the whole serial output is that line and a
#           newline; without it the program writes nothing to the serial port;
#   RESETS=n: the run reaches its end with exactly n chip resets;
#   MIN_RESETS=n: with n or more;
#   NO_FRAMES_AFTER_MS=t: frames were drawn, and none ended after t ms (the
#           program stopped drawing; cycles counted at 48 MHz).
string(REPLACE "|" ";" options "${OPTIONS}")
execute_process(COMMAND ${EMULATOR} --ms ${MS} --json ${JSON} ${options} ${IMAGE}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}${errors}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${IMAGE} ended with status ${status}")
endif()
if(DEFINED CHECKS)
  if(NOT output MATCHES "all checks passed\n")
    message(FATAL_ERROR "${IMAGE} did not finish its checks")
  endif()
  file(READ ${JSON} summary)
  string(JSON uart GET "${summary}" uart)
  if(DEFINED EXPECTED_LINE)
    if(NOT uart STREQUAL "${EXPECTED_LINE}\n")
      message(FATAL_ERROR "serial output was [${uart}], expected [${EXPECTED_LINE}\\n]")
    endif()
  elseif(NOT uart STREQUAL "")
    message(FATAL_ERROR "serial output was [${uart}], expected none")
  endif()
  return()
endif()
file(READ ${JSON} summary)
string(JSON resets GET "${summary}" resets)
if(DEFINED RESETS AND NOT resets EQUAL RESETS)
  message(FATAL_ERROR "${resets} chip resets, expected ${RESETS}")
endif()
if(DEFINED MIN_RESETS AND resets LESS MIN_RESETS)
  message(FATAL_ERROR "${resets} chip resets, expected at least ${MIN_RESETS}")
endif()
if(DEFINED NO_FRAMES_AFTER_MS)
  string(JSON frames LENGTH "${summary}" frames)
  if(frames EQUAL 0)
    message(FATAL_ERROR "no frames were drawn")
  endif()
  math(EXPR last "${frames} - 1")
  string(JSON cycle GET "${summary}" frames ${last})
  math(EXPR ms "${cycle} / 48000")
  if(ms GREATER NO_FRAMES_AFTER_MS)
    message(FATAL_ERROR "a frame ended at ${ms} ms, after ${NO_FRAMES_AFTER_MS} ms")
  endif()
endif()
