# zkt_add_effect(<id> NAME "<file name>" SOURCES ... [RESOURCES <script>]
#                [AB8_ONLY] [AEX_ONLY] [AEX_8BIT] [NO_INSTALL] [NO_FRONTEND]
#                [LIBS ...] [STANDALONE] [STATIC] [FFT] [GL_RENDER_THREAD])
#
# Builds an effect's deliverables from one source list: "<name>.aex" against
# the 16-bit engine (host-facing, in the plug-in folder) and "<name>.ab8"
# against the 8-bit engine (its twin, in Lib/ZKT3BitDepthSupport/; or in the
# plug-in folder when the effect ships only as an 8-bit build).
# AEX_8BIT builds "<name>.aex" alone against the 8-bit engine: host-facing,
# with no twin, its resource script compiled as the 8-bit build's.
# NO_INSTALL makes a test plug-in: built in the test plug-in folder
# (ZKT_TEST_PLUGIN_DIR, with the same Lib/ZKT3BitDepthSupport/ below it),
# linked to the engines of the build's plug-in folder, never installed.
# Targets are <id>_aex and <id>_ab8. Every plug-in compiles in the entry
# frame (ZKT_FRONTEND_SOURCES: the exported main, its start-up and the
# gasket); the effect supplies InstantiateFilter and its filter ID.
# NO_FRONTEND leaves the frame out for a module that exports a main of its
# own. The resource script is compiled once per build, with AEX or AB8
# defined for its IF blocks.
# STATIC links the engine copy of the static archives (zkt3engine8_static,
# zkt3engine16_static) into the plug-in, every library symbol hidden and
# unused sections dropped, and implies STANDALONE; libzktport stays shared.
# STANDALONE compiles the standalone frame: the frontend's entry point with
# the filter ID 1 and no resource switch (ZKT_STANDALONE_FRAME), and
# SFilterShell (standalone/); FFT adds FFT2D and links the shared libfftw3f.
# GL_RENDER_THREAD compiles the OpenGL effects' render-thread module into the
# 8-bit build as a copy of its own (every name of it hidden), so that the
# plug-in has its own render thread, events and options-dialog code.

set(ZKT_FRONTEND_DIR "${CMAKE_CURRENT_LIST_DIR}/../frontend")
# An effect names a family's shared base from effects/
# ("wipes/common/WipeEffectFrame.h").
get_filename_component(ZKT_EFFECTS_DIR "${CMAKE_CURRENT_LIST_DIR}/../effects" ABSOLUTE)
set(ZKT_FRONTEND_SOURCES
    "${ZKT_FRONTEND_DIR}/PluginMain.cpp"
    "${ZKT_FRONTEND_DIR}/PluginEntry.cpp"
    "${ZKT_FRONTEND_DIR}/Gasket8Bit.cpp")

set(ZKT_STANDALONE_DIR "${CMAKE_CURRENT_LIST_DIR}/../standalone")
# The frontend's entry point, built with ZKT_STANDALONE_FRAME.
set(ZKT_STANDALONE_SOURCES
    "${ZKT_FRONTEND_DIR}/PluginMain.cpp"
    "${ZKT_STANDALONE_DIR}/SFilterShell.cpp"
    "${ZKT_STANDALONE_DIR}/StandaloneComposite.cpp"
    "${ZKT_FRONTEND_DIR}/PluginEntry.cpp"
    "${ZKT_FRONTEND_DIR}/Gasket8Bit.cpp"
    "${ZKT_FRONTEND_DIR}/EffectFrame.cpp")
set(ZKT_FFT_SOURCES "${ZKT_STANDALONE_DIR}/FFT2D.cpp" "${ZKT_STANDALONE_DIR}/FFT2DMinMaxMean.cpp")
set(ZKT_RS3D_AUX_SOURCES "${CMAKE_CURRENT_LIST_DIR}/../engine/rs3d/RS3dRendererAux.cpp")
find_library(ZKT_FFTW3F_LIBRARY NAMES libfftw3f.so fftw3f REQUIRED)

# Set by the resource tool once it exists: a function taking (target script).
set(ZKT_RESOURCE_HOOK "" CACHE INTERNAL "")

# Gives every symbol a shared library of the project exports the project's
# version (ZktSymbols.map): what a module takes from the library is then
# tied to it by name, and the module check tells a library of another
# build that lacks part of it before the loader binds the module lazily.
set(ZKT_SYMBOL_VERSIONS "${CMAKE_CURRENT_LIST_DIR}/ZktSymbols.map")
function(zkt_symbol_versions target)
    target_link_options(${target} PRIVATE "LINKER:--version-script=${ZKT_SYMBOL_VERSIONS}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${ZKT_SYMBOL_VERSIONS}")
endfunction()

# The build identity every file of the build carries: the program, its
# start, libzktport, the engines and each plug-in and twin. One tiny object
# holds it, written again by every build only when the sources or the
# configuration changed (ZktBuildIdentity.cmake), so that an edit relinks
# the modules but compiles nothing more; the module check reads it from a
# file's build note (its program headers lead to it) without loading the
# file, or from the "zkt_build" section of a build before the note.
set(ZKT_BUILD_IDENTITY_SOURCE "${CMAKE_BINARY_DIR}/generated/ZktBuildIdentity.c")
set(ZKT_BUILD_CONFIGURATION "${CMAKE_BINARY_DIR}/generated/ZktBuildConfiguration.txt")
add_custom_target(zkt_build_identity_source
    COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${CMAKE_SOURCE_DIR}"
            "-DCONFIGURATION=${ZKT_BUILD_CONFIGURATION}" "-DOUTPUT=${ZKT_BUILD_IDENTITY_SOURCE}"
            -P "${CMAKE_CURRENT_LIST_DIR}/ZktBuildIdentity.cmake"
    BYPRODUCTS "${ZKT_BUILD_IDENTITY_SOURCE}" VERBATIM)
add_library(zktport_build STATIC "${ZKT_BUILD_IDENTITY_SOURCE}")
add_dependencies(zktport_build zkt_build_identity_source)
target_include_directories(zktport_build PRIVATE "${CMAKE_CURRENT_LIST_DIR}/../port/check")

# The configuration the identity covers: every option set in the cache and
# the compilers, written once everything is configured.
function(zkt_write_build_configuration)
    set(text "${CMAKE_C_COMPILER_ID} ${CMAKE_C_COMPILER_VERSION} ${CMAKE_CXX_COMPILER_ID} ")
    string(APPEND text "${CMAKE_CXX_COMPILER_VERSION}\n")
    get_cmake_property(names CACHE_VARIABLES)
    list(SORT names)
    foreach(name ${names})
        get_property(type CACHE "${name}" PROPERTY TYPE)
        if(NOT type STREQUAL "INTERNAL" AND NOT type STREQUAL "STATIC")
            string(APPEND text "${name}=${${name}}\n")
        endif()
    endforeach()
    file(WRITE "${ZKT_BUILD_CONFIGURATION}" "${text}")
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL zkt_write_build_configuration)

# Makes target carry the build identity, and seals it once linked: zkt-seal
# (tools/) writes the digest of the bytes it maps into its build note, which
# the module check holds it to before it is loaded.
function(zkt_build_identity target)
    target_link_libraries(${target} PRIVATE zktport_build)
    target_link_options(${target} PRIVATE "LINKER:-u,zkt_build_identity")
    add_custom_command(TARGET ${target} POST_BUILD COMMAND zkt-seal "$<TARGET_FILE:${target}>"
                       VERBATIM)
    add_dependencies(${target} zkt-seal)
endfunction()

# Links the module start-up (port/startup): registers the module's resources
# and calls its DllMain after its static initialisers, and the build
# identity. Called last, so that
# the start-up object follows everything else the module links.
function(zkt_module_startup target)
    target_link_libraries(${target} PRIVATE zktport_startup)
    target_link_options(${target} PRIVATE "LINKER:-u,zkt_module_startup_anchor")
    zkt_build_identity(${target})
endfunction()

# Installs target into dest (ZKT_INSTALL_DIR or a folder below it), a file
# of the plug-in folder that the effects take (an engine, a plug-in, a
# twin), and adds it to the list of those the program carries.
function(zkt_install_for_effects target dest)
    install(TARGETS ${target} LIBRARY DESTINATION "${dest}")
    file(RELATIVE_PATH subdir "/${ZKT_INSTALL_DIR}" "/${dest}")
    if(subdir)
        string(APPEND subdir "/")
    endif()
    set_property(GLOBAL APPEND PROPERTY ZKT_PLUGIN_FOLDER_FILES
                 "${subdir}$<TARGET_FILE_NAME:${target}>")
endfunction()

function(zkt_plugin_target target bpc output_name suffix dir rpath)
    add_library(${target} MODULE ${ARGN})
    if(ZKT_PLUGIN_STATIC_ENGINE)
        target_link_libraries(${target} PRIVATE zkt3engine${bpc}_static)
        target_link_options(${target} PRIVATE "LINKER:--exclude-libs,ALL" "LINKER:--gc-sections")
        target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
    else()
        target_link_libraries(${target} PRIVATE zkt3engine${bpc})
    endif()
    target_compile_options(${target} PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden)
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        OUTPUT_NAME "${output_name}"
        SUFFIX "${suffix}"
        LIBRARY_OUTPUT_DIRECTORY "${dir}"
        # The run path given and nothing more: built, a plug-in folder is
        # as self-contained as installed (no build tree's folder appended,
        # no empty entry, which the loader reads as the working folder).
        BUILD_WITH_INSTALL_RPATH ON
        INSTALL_RPATH "${rpath}")
    # clang links a sanitizer's (and libFuzzer's) run-time into programs
    # only: a module's calls into it are resolved when it is loaded.
    if(NOT (CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND (ZKT_SANITIZE OR ZKT_TSAN OR ZKT_FUZZ)))
        target_link_options(${target} PRIVATE "LINKER:--no-undefined")
    endif()
endfunction()

function(zkt_add_effect id)
    cmake_parse_arguments(E "AB8_ONLY;AEX_ONLY;AEX_8BIT;NO_INSTALL;NO_FRONTEND;STANDALONE;FFT;STATIC;GL_RENDER_THREAD"
                          "NAME;RESOURCES" "SOURCES;LIBS" ${ARGN})
    if(NOT E_NAME)
        message(FATAL_ERROR "zkt_add_effect(${id}): NAME is required")
    endif()
    # The entry point is the C symbol main with the host's signature (see
    # ZKT_ENTRY_SYMBOL).
    if(E_STATIC)
        set(E_STANDALONE ON)
    endif()
    # Read by zkt_plugin_target below.
    set(ZKT_PLUGIN_STATIC_ENGINE ${E_STATIC})
    if(E_STANDALONE)
        list(APPEND E_SOURCES ${ZKT_STANDALONE_SOURCES})
    elseif(NOT E_NO_FRONTEND)
        list(APPEND E_SOURCES ${ZKT_FRONTEND_SOURCES})
    endif()
    if(E_FFT)
        list(APPEND E_SOURCES ${ZKT_FFT_SOURCES})
        list(APPEND E_LIBS ${ZKT_FFTW3F_LIBRARY})
    endif()
    set_source_files_properties(${E_SOURCES} PROPERTIES COMPILE_OPTIONS "-Wno-main")

    set(builds "")
    if(NOT E_AB8_ONLY)
        list(APPEND builds aex)
    endif()
    if(NOT E_AEX_ONLY AND NOT E_AEX_8BIT)
        list(APPEND builds ab8)
    endif()

    if(E_NO_INSTALL)
        set(folder "${ZKT_TEST_PLUGIN_DIR}")
        set(rpath "${ZKT_PLUGIN_DIR}")
        set(twin_rpath "${ZKT_PLUGIN_DIR}")
    else()
        set(folder "${ZKT_PLUGIN_DIR}")
        set(rpath "\$ORIGIN")
        set(twin_rpath "\$ORIGIN/../..")
    endif()
    foreach(kind ${builds})
        set(target ${id}_${kind})
        if(kind STREQUAL "aex" AND E_AEX_8BIT)
            zkt_plugin_target(${target} 8 "${E_NAME}" ".aex" "${folder}" "${rpath}"
                              ${E_SOURCES})
            set(dest "${ZKT_INSTALL_DIR}")
        elseif(kind STREQUAL "aex")
            zkt_plugin_target(${target} 16 "${E_NAME}" ".aex" "${folder}" "${rpath}"
                              ${E_SOURCES})
            set(dest "${ZKT_INSTALL_DIR}")
        elseif(E_AB8_ONLY)
            zkt_plugin_target(${target} 8 "${E_NAME}" ".ab8" "${folder}" "${rpath}"
                              ${E_SOURCES})
            set(dest "${ZKT_INSTALL_DIR}")
        else()
            zkt_plugin_target(${target} 8 "${E_NAME}" ".ab8" "${folder}/${ZKT_TWIN_SUBDIR}"
                              "${twin_rpath}" ${E_SOURCES})
            set(dest "${ZKT_INSTALL_DIR}/${ZKT_TWIN_SUBDIR}")
        endif()
        if(NOT E_NO_INSTALL)
            zkt_install_for_effects(${target} "${dest}")
        endif()
        if(NOT E_NO_FRONTEND OR E_STANDALONE)
            target_include_directories(${target} PRIVATE "${ZKT_FRONTEND_DIR}")
        endif()
        target_include_directories(${target} PRIVATE "${ZKT_EFFECTS_DIR}")
        if(E_STANDALONE OR E_FFT)
            target_include_directories(${target} PRIVATE "${ZKT_STANDALONE_DIR}")
        endif()
        if(E_STANDALONE)
            target_compile_definitions(${target} PRIVATE ZKT_STANDALONE_FRAME=1)
        endif()
        if(E_LIBS)
            target_link_libraries(${target} PRIVATE ${E_LIBS})
        endif()
        if(E_GL_RENDER_THREAD AND (kind STREQUAL "ab8" OR E_AEX_8BIT))
            target_sources(${target} PRIVATE ${ZKT_RS3D_AUX_SOURCES})
            target_compile_definitions(${target} PRIVATE ZKT_RS3D_AUX_COPY=1)
        endif()
        if(E_RESOURCES AND ZKT_RESOURCE_HOOK)
            # The script tells the builds apart by IF AEX / IF AB8 blocks.
            string(TOUPPER ${kind} build)
            if(E_AEX_8BIT)
                set(build AB8)
            endif()
            set(script "${E_RESOURCES}")
            if(NOT IS_ABSOLUTE "${script}")
                set(script "${CMAKE_CURRENT_SOURCE_DIR}/${script}")
            endif()
            cmake_language(CALL ${ZKT_RESOURCE_HOOK} ${target} "${script}" ${build})
        endif()
        zkt_module_startup(${target})
        # The effect bench loads every plug-in built.
        set_property(GLOBAL APPEND PROPERTY ZKT_EFFECT_TARGETS ${target})
        # What a user gets: the plug-ins of the deliverables' folder.
        if(NOT E_NO_INSTALL)
            set_property(GLOBAL APPEND PROPERTY ZKT_DELIVERABLE_TARGETS ${target})
        endif()
    endforeach()
endfunction()
