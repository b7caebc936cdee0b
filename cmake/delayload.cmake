# Delay-load import libraries: Zorvel loads shell32, ole32, comdlg32, comctl32 and version
# only when it first calls into them (the menu, the shell's "open", the file dialog, the dialogs).
# Background mode, the common case, then starts without them. Each delay/<dll>.def lists the
# functions with their 32-bit stdcall decoration; the 64-bit libraries are made from the same list
# without it.
function(zorvel_delay_libs out_var)
    if(NOT CMAKE_DLLTOOL)
        find_program(CMAKE_DLLTOOL ${TOOLCHAIN_PREFIX}-dlltool REQUIRED)
    endif()
    set(libs)
    set(keep)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/delay)
    file(GLOB defs ${CMAKE_SOURCE_DIR}/cmake/delay/*.def)
    foreach(def ${defs})
        get_filename_component(dll ${def} NAME_WE)
        set(lib ${CMAKE_BINARY_DIR}/delay/lib${dll}_delay.a)
        if(CMAKE_SIZEOF_VOID_P EQUAL 8)
            file(READ ${def} text)
            string(REGEX REPLACE "@[0-9]+" "" text "${text}")
            set(arch_def ${CMAKE_BINARY_DIR}/delay/${dll}.def)
            file(WRITE ${arch_def} "${text}")
            set(kill_at)
        else()
            set(arch_def ${def})
            set(kill_at -k)
            # ld 2.40 for i686 drops a delay-load stub that the program reaches only through its
            # import slot (__imp__Name@N, as every dllimport call does): the slot is then left
            # zero and the first call runs address 0. Naming each stub as undefined keeps it.
            file(STRINGS ${def} names REGEX "@[0-9]+$")
            foreach(name ${names})
                string(STRIP "${name}" name)
                list(APPEND keep "-Wl,-u,_${name}")
            endforeach()
        endif()
        add_custom_command(OUTPUT ${lib}
            COMMAND ${CMAKE_DLLTOOL} --input-def ${arch_def} --dllname ${dll}.dll ${kill_at} --output-delaylib ${lib}
            DEPENDS ${def}
            COMMENT "Delay-load library for ${dll}.dll")
        list(APPEND libs ${lib})
    endforeach()
    add_custom_target(delaylibs DEPENDS ${libs})
    set(${out_var} ${libs} PARENT_SCOPE)
    set(${out_var}_KEEP ${keep} PARENT_SCOPE)
endfunction()
