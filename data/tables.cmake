# TABLES.DAT, the translation tables, made at build time from the readable
# description in tables/tables.txt.
add_executable(quillon_make_tables "${CMAKE_CURRENT_SOURCE_DIR}/tables/make_tables.cpp")
# Not among the data files it makes.
set_target_properties(quillon_make_tables PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/data_tools")
add_custom_command(
  OUTPUT "${QUILLON_DATA_BUILD_DIR}/TABLES.DAT"
  COMMAND quillon_make_tables "${CMAKE_CURRENT_SOURCE_DIR}/tables/tables.txt" "${QUILLON_DATA_BUILD_DIR}/TABLES.DAT"
  DEPENDS quillon_make_tables "${CMAKE_CURRENT_SOURCE_DIR}/tables/tables.txt"
  COMMENT "Making TABLES.DAT")
quillon_generated_data_file(TABLES.DAT)
