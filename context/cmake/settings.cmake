# The two build variants' settings, each one generated TU defining
# build_settings.h. Nothing here is read at run time.

set(KAVEL_UPDATE_TRUST_KEY "" CACHE STRING
    "Ed25519 public key (64 hex digits) that the product's installers must be signed with; empty refuses every install")

# The test-hosts build trusts the test key whose private half lives beside it
# in the fixtures.
set(test_key_file ${CMAKE_SOURCE_DIR}/tests/fixtures/update-key/public.hex)
file(READ ${test_key_file} KAVEL_TEST_UPDATE_TRUST_KEY)
string(STRIP "${KAVEL_TEST_UPDATE_TRUST_KEY}" KAVEL_TEST_UPDATE_TRUST_KEY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${test_key_file})

# kavel_settings(variant web_host second_host domain base_url key mock_capture)
function(kavel_settings variant web_host second_host domain base_url key mock_capture)
  string(TOLOWER "${key}" key)
  if(NOT key STREQUAL "" AND NOT key MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR "settings ${variant}: the update trust key is not hexadecimal")
  endif()
  string(LENGTH "${key}" key_length)
  if(NOT key_length EQUAL 0 AND NOT key_length EQUAL 64)
    message(FATAL_ERROR "settings ${variant}: the update trust key must be 64 hex digits (an Ed25519 public key)")
  endif()
  set(KAVEL_WEB_HOST ${web_host})
  set(KAVEL_SECOND_HOST ${second_host})
  set(KAVEL_PLATFORM_DOMAIN ${domain})
  set(KAVEL_BASE_URL ${base_url})
  set(KAVEL_KEY ${key})
  set(KAVEL_MOCK_CAPTURE ${mock_capture})
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/settings_${variant}.cpp)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/src/build_settings.cpp.in ${generated} @ONLY)
  add_library(kavel_settings_${variant} STATIC ${generated})
  add_library(kavel::settings_${variant} ALIAS kavel_settings_${variant})
  target_include_directories(kavel_settings_${variant} PUBLIC include)
  kavel_warnings(kavel_settings_${variant})
endfunction()

kavel_settings(product app.kavel.io api.kavel.io kavel.io https://app.kavel.io
               "${KAVEL_UPDATE_TRUST_KEY}" false)
kavel_settings(testhosts app.kavel.localhost cdn.kavel.localhost kavel.localhost
               https://app.kavel.localhost:8443 "${KAVEL_TEST_UPDATE_TRUST_KEY}" true)
