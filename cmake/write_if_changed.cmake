# kavel_write_if_changed(path text): writes `text` to `path` only when it
# differs, so the generated sources' dependants do not rebuild for nothing.
function(kavel_write_if_changed path text)
  if(EXISTS "${path}")
    file(READ "${path}" previous)
    if(previous STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${text}")
endfunction()
