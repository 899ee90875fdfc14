# Every piece of the build, in dependency order. KAVEL_PIECES says which of
# them are configured: all by default, a narrower list to build some alone
# (the fuzz scripts build one library each). A name that is not a piece, or a
# switched-on piece whose folder is missing, stops the configure.
set(kavel_all_pieces common weburl page-script context shared-signin veneer shell sample-platform e2e)
set(KAVEL_PIECES "${kavel_all_pieces}" CACHE STRING "pieces to build")
foreach(piece IN LISTS KAVEL_PIECES)
  if(NOT piece IN_LIST kavel_all_pieces)
    message(FATAL_ERROR "KAVEL_PIECES: there is no piece \"${piece}\"; the pieces are: ${kavel_all_pieces}")
  endif()
endforeach()

# kavel_add_piece(piece dir): add_subdirectory(dir) when the piece is switched on.
function(kavel_add_piece piece dir)
  if(NOT piece IN_LIST KAVEL_PIECES)
    return()
  endif()
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    message(FATAL_ERROR "piece ${piece} is switched on, but ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt is missing")
  endif()
  add_subdirectory(${dir})
endfunction()
