# Runs a display test image in the emulator with the LCD traced into OUT, then
# checks the trace when a SUITE is given. The image's own checks decide the
# emulator's exit status.
#   EMULATOR, IMAGE, OUT, MS; CHECKER and SUITE for images with drawing cases.
file(MAKE_DIRECTORY ${OUT})
file(GLOB stale ${OUT}/*.png)
if(stale)
  file(REMOVE ${stale})
endif()
execute_process(
  COMMAND ${EMULATOR} --semihosting --ms ${MS} --trace-lcd ${OUT}/lcd-trace.txt ${IMAGE}
  RESULT_VARIABLE image_status)
set(check_status 0)
if(DEFINED SUITE)
  execute_process(
    COMMAND ${CHECKER} ${SUITE} ${OUT}/lcd-trace.txt ${OUT}
    RESULT_VARIABLE check_status)
endif()
if(NOT image_status EQUAL 0)
  message(FATAL_ERROR "${IMAGE}: the image's checks failed (exit status ${image_status})")
endif()
if(NOT check_status EQUAL 0)
  message(FATAL_ERROR "${IMAGE}: the LCD trace does not match (see above; the trace is ${OUT}/lcd-trace.txt)")
endif()
