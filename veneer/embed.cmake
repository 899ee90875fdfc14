# Writes OUT, a C++ source that defines `std::string_view NAME()` in namespace
# veneer::detail returning the text of IN.
file(READ ${IN} text)
set(delim "veneer_js")
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/write_if_changed.cmake)
kavel_write_if_changed(${OUT} "#include <string_view>\nnamespace veneer::detail {\nstd::string_view ${NAME}() {\n    static constexpr std::string_view text = R\"${delim}(${text})${delim}\";\n    return text;\n}\n}\n")
