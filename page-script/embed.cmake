# Writes the C++ source that carries the page script as a raw string literal:
# bridge.js with the platform's domain in place, followed by guard.js.
# Run with -DBRIDGE=<file> -DGUARD=<file> -DDOMAIN=<host> -DOUT=<file>.
cmake_minimum_required(VERSION 3.25)

set(token "@KAVEL_PLATFORM_DOMAIN@")
set(delimiter "kavel_js")

# The domain lands inside a JavaScript string literal; a host name needs no
# quoting, so anything else is a misconfiguration.
if(NOT DOMAIN MATCHES "^[a-z0-9]([a-z0-9.-]*[a-z0-9])?$")
  message(FATAL_ERROR "page script: platform domain '${DOMAIN}' is not a plain host name")
endif()

file(READ "${BRIDGE}" bridge)
file(READ "${GUARD}" guard)
string(FIND "${bridge}" "${token}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "page script: ${BRIDGE} lacks the ${token} placeholder")
endif()
string(REPLACE "${token}" "${DOMAIN}" bridge "${bridge}")
set(script "${bridge}${guard}")

string(FIND "${script}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "page script: the text contains the raw-string delimiter ${delimiter}")
endif()

set(source "// Generated from bridge.js and guard.js; edit those instead.
#include \"page_script/desktop_init_script.h\"

namespace kavel::page_script {

namespace {
constexpr std::string_view kScript = R\"${delimiter}(${script})${delimiter}\";
}  // namespace

std::string_view desktop_init_script() { return kScript; }

}  // namespace kavel::page_script
")

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/write_if_changed.cmake)
kavel_write_if_changed("${OUT}" "${source}")
