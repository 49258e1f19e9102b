# Fails when an image contains floating-point code: the soft-float routines of
# the compiler's run-time (by their EABI and their GCC names) or the C
# library's floating-point formatting. The image has no floating point at all.
# Usage: cmake -DNM=<arm-none-eabi-nm> -DELF=<image> -P check_no_float.cmake
execute_process(COMMAND ${NM} ${ELF} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${ELF}")
endif()
string(REPLACE "\n" ";" lines "${out}")
set(found "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
  if(name MATCHES "^__aeabi_(f|d|cf|cd|h2f|f2h|i2[fd]$|ui2[fd]$|l2[fd]$|ul2[fd]$)"
     OR name MATCHES "^__[a-z]+[sdtx][fc][23]$"
     OR name MATCHES "^__(float|fix)[a-z]+$"
     OR name MATCHES "^__gnu_[fdh]2[fh]"
     OR name MATCHES "^__gnu_(sat)?fract[a-z]*[sd]f"
     OR name MATCHES "^_(printf|scanf)_float$"
     OR name MATCHES "^__ieee754_")
    list(APPEND found ${name})
  endif()
endforeach()
if(found)
  list(REMOVE_DUPLICATES found)
  get_filename_component(image ${ELF} NAME)
  message(FATAL_ERROR "${image} contains floating-point code: ${found}")
endif()
