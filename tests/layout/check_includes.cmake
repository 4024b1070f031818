# Checks that the subsystems include downward only: screens -> game ->
# presentation -> core, never upward. Tools and tests may include anything.
# Run as: cmake -DROOT=<folder holding core/, presentation/, ...> -P check_includes.cmake
# It prints every include against the direction and fails when there is one.

set(subsystems core presentation game screens)
set(files_seen 0)
set(upward "")

foreach(folder ${subsystems})
    list(FIND subsystems ${folder} rank)
    file(GLOB files ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)

    foreach(file ${files})
        math(EXPR files_seen "${files_seen} + 1")
        file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z_]+/")

        foreach(line ${lines})
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([A-Za-z_]+)/.*" "\\1" target "${line}")
            list(FIND subsystems ${target} target_rank)

            if(target_rank GREATER rank)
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
