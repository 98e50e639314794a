# Warnings are errors for our own targets where switched on (`make check`, CI); off by
# default, so that a newer compiler's new warnings do not stop a user's build.
option(ZINTARA_WERROR "Treat compiler warnings as errors" OFF)

function(zintara_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
  if(ZINTARA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
