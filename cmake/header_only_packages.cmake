# The header-only libraries of the host (nlohmann_json) for the cross compiler. The host's own
# package files would add all of /usr/include, whose Linux headers must not reach a Windows
# build, so the package is made again here over a folder that holds only the library's headers.
set(corvane_host_headers ${CMAKE_BINARY_DIR}/host-headers)
set(corvane_host_packages ${CMAKE_BINARY_DIR}/host-packages)
if(NOT EXISTS /usr/include/nlohmann/json.hpp)
  message(FATAL_ERROR "The Windows build needs the nlohmann_json headers in /usr/include/nlohmann "
                      "(Debian package nlohmann-json3-dev)")
endif()
file(MAKE_DIRECTORY ${corvane_host_headers} ${corvane_host_packages}/nlohmann_json)
file(CREATE_LINK /usr/include/nlohmann ${corvane_host_headers}/nlohmann SYMBOLIC)
file(COPY /usr/share/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake
     DESTINATION ${corvane_host_packages}/nlohmann_json)
file(WRITE ${corvane_host_packages}/nlohmann_json/nlohmann_jsonConfig.cmake
  "if(NOT TARGET nlohmann_json::nlohmann_json)\n"
  "  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)\n"
  "  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES\n"
  "    INTERFACE_INCLUDE_DIRECTORIES ${corvane_host_headers})\n"
  "endif()\n")
set(nlohmann_json_DIR ${corvane_host_packages}/nlohmann_json CACHE PATH "nlohmann_json for the cross compiler" FORCE)
