# The kit as a Debian package, made by scripts/package with CPack:
# build/console-sdk_VERSION_ARCH.deb, installed under /usr, where
# find_package(ConsoleSdk) finds it without a prefix. The host libraries
# the emulator and its window load are found by dpkg-shlibdeps; the rest is
# what a program's build runs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME console-sdk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "SDK of the handheld console: framework, cross build, emulator and starter project")
set(CPACK_PACKAGE_CONTACT "Console maintainers <maintainers@localhost>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "cmake (>= 3.20), make | ninja-build, gcc-arm-none-eabi, binutils-arm-none-eabi, libnewlib-arm-none-eabi, libstdc++-arm-none-eabi-newlib")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gdb-multiarch")
include(CPack)
