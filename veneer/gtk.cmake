# The windowed half of veneer.
pkg_check_modules(VENEER_GTK REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1)
# WebKit's pkg-config file brings GModule's -Wl,--export-dynamic, for
# programs whose libraries look their own symbols up in the program (signal
# handlers named in a GtkBuilder file). Nothing here does; exported, every
# symbol of the program would lengthen the dynamic loader's work at each
# start and stay mapped.
get_target_property(veneer_gtk_link_options PkgConfig::VENEER_GTK INTERFACE_LINK_OPTIONS)
if(veneer_gtk_link_options)
  list(REMOVE_ITEM veneer_gtk_link_options "-Wl,--export-dynamic")
  set_target_properties(PkgConfig::VENEER_GTK PROPERTIES INTERFACE_LINK_OPTIONS "${veneer_gtk_link_options}")
endif()

set(generated ${CMAKE_CURRENT_BINARY_DIR}/generated)
foreach(pair "api_script:api.js")
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 name)
  list(GET pair 1 file)
  add_custom_command(
    OUTPUT ${generated}/${name}.cpp
    COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_CURRENT_SOURCE_DIR}/js/${file} -DOUT=${generated}/${name}.cpp
            -DNAME=${name} -P ${CMAKE_CURRENT_SOURCE_DIR}/embed.cmake
    DEPENDS js/${file} embed.cmake
    COMMENT "Embedding ${file}")
  list(APPEND embedded ${generated}/${name}.cpp)
endforeach()

add_library(veneer STATIC
  src/app.cpp
  src/asset_scheme.cpp
  src/drag_drop.cpp
  src/event_hub.cpp
  src/events.cpp
  src/ipc_channel.cpp
  src/ipc_message.cpp
  src/main_thread.cpp
  src/plugins/app_plugin.cpp
  src/plugins/core_plugins.cpp
  src/plugins/event_plugin.cpp
  src/plugins/image_plugin.cpp
  src/plugins/menu_model.cpp
  src/plugins/menu_plugin.cpp
  src/plugins/path_plugin.cpp
  src/plugins/plugin_support.cpp
  src/plugins/resource_table.cpp
  src/plugins/resources_plugin.cpp
  src/plugins/webview_plugin.cpp
  src/plugins/window_plugin.cpp
  src/router.cpp
  src/window.cpp
  src/window_placement.cpp
  src/window_builder.cpp
  src/window_layout.cpp
  ${embedded}
)
add_library(kavel::veneer ALIAS veneer)
target_include_directories(veneer PUBLIC include PRIVATE src)
target_link_libraries(veneer PUBLIC veneer_core PkgConfig::VENEER_GTK PRIVATE kavel::glib)
kavel_warnings(veneer)
