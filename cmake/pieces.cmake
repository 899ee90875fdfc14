# kavel_piece_enabled(piece out): whether `piece` is in KAVEL_PIECES.
function(kavel_piece_enabled piece out)
  list(FIND KAVEL_PIECES ${piece} index)
  if(index EQUAL -1)
    set(${out} FALSE PARENT_SCOPE)
  else()
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

# kavel_add_piece(piece dir): add_subdirectory(dir) when the piece is enabled
# and the folder has landed.
function(kavel_add_piece piece dir)
  kavel_piece_enabled(${piece} piece_on)
  if(piece_on AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()
