# readmsg.kbd, the reader's default key bindings, made at build time from
# the readable list in readmsg.kbd.txt. The generator is built from its own
# source and the bindings module alone, so the data does not wait for the
# whole program.
add_executable(quillon_make_kbd
  "${CMAKE_SOURCE_DIR}/tools/kbdgen/kbdgen.cpp"
  "${CMAKE_SOURCE_DIR}/src/frame/keyboard_config.cpp")
target_include_directories(quillon_make_kbd PRIVATE "${CMAKE_SOURCE_DIR}/src")
target_link_libraries(quillon_make_kbd PRIVATE quillon_platform)
# Not among the data files it makes.
set_target_properties(quillon_make_kbd PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/data_tools")
add_custom_command(
  OUTPUT "${QUILLON_DATA_BUILD_DIR}/readmsg.kbd"
  COMMAND quillon_make_kbd make "${CMAKE_CURRENT_SOURCE_DIR}/readmsg.kbd.txt" "${QUILLON_DATA_BUILD_DIR}/readmsg.kbd"
  DEPENDS quillon_make_kbd "${CMAKE_CURRENT_SOURCE_DIR}/readmsg.kbd.txt"
  COMMENT "Making readmsg.kbd")
quillon_generated_data_file(readmsg.kbd)
