# A test file that no CMakeLists.txt lists is never built or run, and nothing
# says so; these stop the configure instead, as a missing source and an
# unlisted end-to-end module (tests/e2e) do.

# kavel_require_listed_sources(dir): every .cpp file under `dir`, a folder
# already added, is a source of a target of `dir` or of a folder below it that
# is added too.
function(kavel_require_listed_sources dir)
  get_filename_component(top ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(added "")
  set(pending ${top})
  set(listed "")
  while(pending)
    list(POP_FRONT pending folder)
    list(APPEND added ${folder})
    get_property(below DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${below})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(sources ${target} SOURCES)
      foreach(source IN LISTS sources)
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${folder})
        list(APPEND listed ${path})
      endforeach()
    endforeach()
  endwhile()
  file(GLOB_RECURSE present CONFIGURE_DEPENDS ${top}/*.cpp)
  foreach(file IN LISTS present)
    get_filename_component(folder ${file} DIRECTORY)
    if(NOT folder IN_LIST added)
      message(FATAL_ERROR "tests: ${file} is in ${folder}, which no CMakeLists.txt adds")
    elseif(NOT file IN_LIST listed)
      message(FATAL_ERROR "tests: ${file} is a source of no target; list it in ${folder}/CMakeLists.txt")
    endif()
  endforeach()
endfunction()

# kavel_require_listed_files(pattern listed...): every file of the calling
# folder that matches `pattern` is among `listed` (names in that folder), for
# tests that are files handed to a runner rather than sources of a target.
function(kavel_require_listed_files pattern)
  file(GLOB present CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
  foreach(file IN LISTS present)
    if(NOT file IN_LIST ARGN)
      message(FATAL_ERROR "tests: ${CMAKE_CURRENT_SOURCE_DIR}/${file} is not run; list it in ${CMAKE_CURRENT_LIST_FILE}")
    endif()
  endforeach()
endfunction()
