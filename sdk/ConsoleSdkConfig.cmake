# The console's SDK. A program's CMakeLists.txt finds it before its project():
#
#   cmake_minimum_required(VERSION 3.20)
#   find_package(ConsoleSdk REQUIRED)
#   project(hello CXX)
#   add_console_program(hello main.cpp hello_state.cpp)
#
# Before project() the package selects the console's cross toolchain; at the
# end of project() it brings the framework (ConsoleSdk::framework), the
# compiler settings of the framework's own build, add_console_program,
# add_console_image and add_console_assets (with the kit's console-assets),
# and, once the project's top folder is read, the flash and RAM line of every
# program after its build.
if(NOT DEFINED PROJECT_NAME)
  set(CMAKE_TOOLCHAIN_FILE ${CMAKE_CURRENT_LIST_DIR}/arm-none-eabi.cmake CACHE FILEPATH
      "the console's cross toolchain")
  set(CMAKE_PROJECT_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/ConsoleSdkProject.cmake)
elseif(NOT CMAKE_CXX_COMPILER MATCHES "arm-none-eabi-g\\+\\+$")
  set(ConsoleSdk_FOUND FALSE)
  set(ConsoleSdk_NOT_FOUND_MESSAGE
      "find_package(ConsoleSdk) must come before project(), so that it can select the console's compiler")
else()
  include(${CMAKE_CURRENT_LIST_DIR}/ConsoleSdkProject.cmake)
endif()
