# Compresses the placeholder page with the brotli command and writes the C++
# source that carries the compressed bytes (the page is decompressed when the
# framework asks for it, never read from disk at run time).
# Run with -DBROTLI=<program> -DPAGE=<index.html> -DWORK=<scratch .br> -DOUT=<file>.
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND ${BROTLI} --best --force --output=${WORK} ${PAGE}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "placeholder page: brotli failed (${status})")
endif()

file(READ "${WORK}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
# Sixteen bytes a line keep the generated file readable.
set(bytes "")
foreach(at RANGE 0 ${digits} 32)
  string(SUBSTRING "${hex}" ${at} 32 line)
  if(line STREQUAL "")
    break()
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," line "${line}")
  string(APPEND bytes "    ${line}\n")
endforeach()

set(source "// Generated from dist-stub/index.html by embed_page.cmake; edit that instead.
#include \"embedded_page.h\"

namespace kavel::context::detail {

namespace {
constexpr std::uint8_t kCompressed[${size}] = {
${bytes}};
}  // namespace

std::span<const std::uint8_t> compressed_index_page() { return kCompressed; }

}  // namespace kavel::context::detail
")

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/write_if_changed.cmake)
kavel_write_if_changed("${OUT}" "${source}")
