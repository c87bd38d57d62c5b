# nlohmann/json for a cross build: only its headers, from the build machine, in a folder of
# their own, so that the cross compiler sees no other header of the build machine's /usr/include.
find_path(INPUT_HELPER_HOST_JSON nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(staged ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${staged})
file(CREATE_LINK ${INPUT_HELPER_HOST_JSON}/nlohmann ${staged}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
                      INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${staged}
                      INTERFACE_INCLUDE_DIRECTORIES ${staged})
