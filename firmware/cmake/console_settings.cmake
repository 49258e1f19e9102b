# The compiler settings of every image: optimised with debug information
# unless another build type is asked for, C++17 with GNU extensions. Read by
# the firmware's build and by every program built on the installed kit, so
# that a program compiles the same in and out of this tree.
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release)
endif()
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -g")

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS ON)
