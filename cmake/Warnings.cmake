# Warnings are errors for our own targets, unless switched off (a newer compiler's new
# warnings then do not stop a build).
option(ZINTARA_WERROR "Treat compiler warnings as errors" ON)

function(zintara_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
  if(ZINTARA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
