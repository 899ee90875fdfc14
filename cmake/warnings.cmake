# kavel_warnings(target): the warning set for our own code. Third-party
# headers come in as SYSTEM includes through pkg-config, so they stay quiet.
function(kavel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor
                                           -Wno-missing-field-initializers
                                           $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
endfunction()
