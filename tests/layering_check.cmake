# The layering check: cmake -DSOURCE_DIR=<tree> -P layering_check.cmake
#
# Every file under <tree>/src/<dir>/ may include headers of its own
# directory and of the directories before it in this order only:
#   platform ui frame msgbase compose reader packets installer app
# and the message base includes nothing of the screen: msgbase/ takes only
# platform/ and itself. A quoted include of anything outside src/ (test
# support, tools) is a fault too. Fails with the list of includes that
# break it.
set(order platform ui frame msgbase compose reader packets installer app)

file(GLOB_RECURSE files "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
if(NOT files)
  message(FATAL_ERROR "no sources under ${SOURCE_DIR}/src")
endif()
set(faults "")
foreach(file ${files})
  file(RELATIVE_PATH rel "${SOURCE_DIR}/src" "${file}")
  string(REGEX MATCH "^[^/]+" dir "${rel}")
  list(FIND order "${dir}" rank)
  if(rank EQUAL -1)
    list(APPEND faults "${rel}: src/${dir} is no directory of the order")
    continue()
  endif()
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    if(NOT line MATCHES "\"([^/\"]+)/[^\"]*\"")
      continue()
    endif()
    set(used "${CMAKE_MATCH_1}")
    list(FIND order "${used}" used_rank)
    if(used_rank EQUAL -1)
      # Test support, tools and the like never go into the program.
      list(APPEND faults "${rel}: ${used} is no directory of src/: ${line}")
      continue()
    endif()
    if(used_rank GREATER rank)
      list(APPEND faults "${rel}: ${dir} comes before ${used}: ${line}")
    elseif(dir STREQUAL "msgbase" AND NOT used MATCHES "^(platform|msgbase)$")
      list(APPEND faults "${rel}: msgbase includes only platform: ${line}")
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "includes against the directory order:\n  ${text}")
endif()
list(LENGTH files count)
message(STATUS "layering holds for ${count} files")
