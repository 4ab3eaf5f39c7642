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
set(text "/* Written by cmake/ZktBuildIdentity.cmake. */
__attribute__((visibility(\"hidden\"), used, section(\"zkt_build\")))
const char zkt_build_identity[] = \"${identity}\";
")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" was)
endif()
if(NOT was STREQUAL text)
    file(WRITE "${OUTPUT}" "${text}")
endif()
