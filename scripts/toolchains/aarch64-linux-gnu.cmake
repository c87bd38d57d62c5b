# Cross-building the Linux arm64 helper on an x86_64 Debian machine with Debian's cross compiler,
# against the arm64 libraries installed beside the machine's own (multiarch, in
# /usr/lib/aarch64-linux-gnu, which CMake searches once it knows the compiler's architecture).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# The .pc files of the arm64 packages, not the machine's own.
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64")
