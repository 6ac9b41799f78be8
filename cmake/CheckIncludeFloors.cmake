# Fails when a source file includes a header of a higher floor (or of another folder on
# its own floor). Run as: cmake -DSOURCE_DIR=<tree> -P CheckIncludeFloors.cmake
# The floors, lowest first, the folders of one floor separated by "|";
# docs/architecture.md explains them.
set(FLOORS
  "common"
  "i18n|forms"
  "state"
  "model"
  "forecast|library|smoothing|web"
  "app"
  "session"
  "cli")

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

list(LENGTH FLOORS floorCount)
math(EXPR last "${floorCount} - 1")
foreach(i RANGE ${last})
  list(GET FLOORS ${i} folders)
  string(REPLACE "|" ";" folders "${folders}")
  foreach(folder IN LISTS folders)
    set(FLOOR_OF_${folder} ${i})
  endforeach()
endforeach()

set(faults 0)
set(checked 0)
foreach(i RANGE ${last})
  list(GET FLOORS ${i} folders)
  string(REPLACE "|" ";" folders "${folders}")
  foreach(folder IN LISTS folders)
    file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    foreach(source IN LISTS sources)
      math(EXPR checked "${checked} + 1")
      file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*" "\\1" target "${line}")
        if(target STREQUAL folder OR NOT DEFINED FLOOR_OF_${target})
          continue()
        endif()
        if(FLOOR_OF_${target} GREATER_EQUAL ${i})
          string(STRIP "${line}" line)
          message("${source}: ${line}: ${folder}/ (floor ${i}) may not include ${target}/ (floor ${FLOOR_OF_${target}})")
          math(EXPR faults "${faults} + 1")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no sources found under ${SOURCE_DIR}")
endif()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the floor order")
endif()
message("include floors: ${checked} files, no include against the floor order")
