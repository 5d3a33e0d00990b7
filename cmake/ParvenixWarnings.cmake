# Warnings for our own code only; dependency headers come in as system headers.
set(PARVENIX_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wformat=2 -Wundef)
if(PARVENIX_WERROR)
  list(APPEND PARVENIX_WARNINGS -Werror)
endif()

function(parvenix_warnings target)
  target_compile_options(${target} PRIVATE ${PARVENIX_WARNINGS})
endfunction()
