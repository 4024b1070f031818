# Checks that the subsystems include downward only: screens -> game ->
# presentation -> core, never upward, and that the headless game modules
# (HEADLESS, their names separated by commas) include only the core and one
# another. Tools and tests may include anything.
# Run as: cmake -DROOT=<folder holding core/, presentation/, ...> [-DHEADLESS=a,b]
#         -P check_includes.cmake
# It prints every include against the direction and fails when there is one.

set(subsystems core presentation game screens)
set(files_seen 0)
set(upward "")
string(REPLACE "," ";" headless "${HEADLESS}")

foreach(folder ${subsystems})
    list(FIND subsystems ${folder} rank)
    file(GLOB files ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)

    foreach(file ${files})
        math(EXPR files_seen "${files_seen} + 1")
        file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z_]+/")

        foreach(line ${lines})
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z_]+)/.*" "\\1" target "${line}")
            list(FIND subsystems ${target} target_rank)

            get_filename_component(module ${file} NAME_WE)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z_]+/([A-Za-z_]+).*" "\\1"
                   target_module "${line}")
            list(FIND headless "${module}" from_headless)
            list(FIND headless "${target_module}" to_headless)
            set(windowed 0)
            if(folder STREQUAL "game" AND from_headless GREATER -1 AND NOT target STREQUAL "core")
                if(NOT target STREQUAL "game" OR to_headless EQUAL -1)
                    set(windowed 1)
                endif()
            endif()

            if(target_rank GREATER rank OR windowed)
                file(RELATIVE_PATH rel ${ROOT} ${file})
                list(APPEND upward "${rel}: ${line}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(upward)
    foreach(line ${upward})
        message("include against the direction: ${line}")
    endforeach()
    message(FATAL_ERROR "subsystems must include downward only")
endif()

message("${files_seen} files of core, presentation, game and screens include downward only")
