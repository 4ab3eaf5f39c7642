# cmake -P: writes OUTPUT, the build identity object's source, when the
# identity changed. The identity is a digest of every file the deliverables
# are built from (SOURCE_DIR without its tests, benchmarks and documents)
# and of the configuration (the file CONFIGURATION, written when
# configuring): two builds share one only when they are built alike from
# the same sources. Each
# module carries it (zkt_build_identity in ZktPlugin.cmake); the module
# check refuses one of another build than the program that loads it.
file(READ "${CONFIGURATION}" parts)
foreach(folder cmake engine frontend effects host port standalone tools)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}"
         "${SOURCE_DIR}/${folder}/*")
    list(SORT files)
    foreach(file ${files})
        file(SHA256 "${SOURCE_DIR}/${file}" digest)
        string(APPEND parts "\n${file} ${digest}")
    endforeach()
endforeach()
file(SHA256 "${SOURCE_DIR}/CMakeLists.txt" digest)
string(APPEND parts "\nCMakeLists.txt ${digest}")
string(SHA256 identity "${parts}")
string(SUBSTRING "${identity}" 0 32 identity)
# The identity is in the section "zkt_build", where earlier builds read it,
# and in the build note (port/check/BuildNoteLayout.h), which the loader's
# program headers lead to, with room for the seal zkt-seal writes.
set(text "/* Written by cmake/ZktBuildIdentity.cmake. */
#include \"BuildNoteLayout.h\"
__attribute__((visibility(\"hidden\"), used, section(\"zkt_build\")))
const char zkt_build_identity[] = \"${identity}\";
#define ZKT_TEXT(x) #x
#define ZKT_NUMBER(x) ZKT_TEXT(x)
__asm__(\".pushsection .note.zkt,\\\"a\\\",@note\\n\"
        \".balign 4\\n\"
        \".long 4, \" ZKT_NUMBER(ZKT_BUILD_NOTE_BYTES) \", \" ZKT_NUMBER(ZKT_BUILD_NOTE_TYPE) \"\\n\"
        \".asciz \\\"ZKT\\\"\\n\"
        \".ascii \\\"${identity}\\\"\\n\"
        \".zero \" ZKT_NUMBER(ZKT_SEAL_BYTES) \"\\n\"
        \".popsection\\n\");
")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" was)
endif()
if(NOT was STREQUAL text)
    file(WRITE "${OUTPUT}" "${text}")
endif()
