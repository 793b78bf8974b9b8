# SPDX-License-Identifier: MIT
# Link-time optimisation of the program and its modules in every optimised
# build: the design chain and the number texts are small functions of several
# layers, called millions of times by the batch, that only the whole program
# can inline. The layers' objects also carry their ordinary code
# (-ffat-lto-objects), so the tests and the other programs link them as
# usual and a build spends the optimiser's link-time work only on what is
# shipped; the tests' own sources are compiled as before. Not in a Debug build, nor with the sanitizers or the
# fuzzer, which must see the code as compiled; the browser build sets its own.
option(DALMORET_LTO "Optimise the program and its modules across the layers at link time" ON)
set(DALMORET_LTO_COMPILE_OPTIONS "")
set(DALMORET_LTO_LINK_OPTIONS "")
if(DALMORET_LTO AND NOT EMSCRIPTEN AND NOT DALMORET_SANITIZE AND NOT DALMORET_FUZZ
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  include(CheckIPOSupported)
  check_ipo_supported(RESULT lto_supported OUTPUT lto_failure LANGUAGES CXX)
  if(NOT lto_supported)
    message(STATUS "No link-time optimisation: ${lto_failure}")
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # For the layers, the program and its modules (src/CMakeLists.txt).
    set(DALMORET_LTO_COMPILE_OPTIONS -flto=auto -ffat-lto-objects)
    set(DALMORET_LTO_LINK_OPTIONS -flto=auto)
  else()
    # Without fat objects every link of the build is optimised at link time.
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
  endif()
endif()
