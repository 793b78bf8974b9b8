# SPDX-License-Identifier: MIT
# The hardening a Debian package is built with (dpkg-buildflags' defaults
# plus bindnow): checked string and memory functions, a stack protector,
# position-independent code, and relocations made read-only at start-up.
# Left off where it cannot work: the browser build, and the sanitizer and fuzz
# builds, whose instrumentation replaces those same functions. Checked
# functions need the optimiser, so a Debug build goes without them.
option(DALMORET_HARDENING "Build with the Debian hardening flags" ON)
if(DALMORET_HARDENING AND NOT EMSCRIPTEN AND NOT DALMORET_SANITIZE AND NOT DALMORET_THREAD_SANITIZE
   AND NOT DALMORET_FUZZ)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(
    $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
    $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>
    -fstack-protector-strong -fstack-clash-protection -fcf-protection
    -Wformat -Werror=format-security)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
