# Warnings. QUIB_WARNINGS is the everyday set; QUIB_STRICT_WARNINGS, which the game's libraries and
# executable build with, adds the checks that catch silent conversions, shadowed names and classes
# deleted through the wrong type. QUIB_WERROR (on in CI: .ci/run exports QUIB_WERROR=ON) makes any
# of them fail the build.
set(QUIB_WERROR_DEFAULT OFF)
if(DEFINED ENV{QUIB_WERROR})
  set(QUIB_WERROR_DEFAULT $ENV{QUIB_WERROR})
endif()
option(QUIB_WERROR "Treat compiler warnings as errors" ${QUIB_WERROR_DEFAULT})

set(QUIB_WARNINGS -Wall -Wextra)
set(QUIB_STRICT_WARNINGS ${QUIB_WARNINGS} -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
    -Wnon-virtual-dtor -Woverloaded-virtual -Wpedantic)
if(QUIB_WERROR)
  list(APPEND QUIB_STRICT_WARNINGS -Werror)
endif()
