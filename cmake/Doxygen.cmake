# The browsable reference of the installed headers (Doxyfile), into
# build/doxygen/html: `cmake --build build --target zudiro_doxygen`. It fails
# on any Doxygen warning (an undocumented public member among them), on an
# empty front page and on a public function without an entry of its own
# (scripts/check_reference.py); scripts/check runs it. Not part of the
# default build.
find_program(ZUDIRO_DOXYGEN doxygen)
if(ZUDIRO_DOXYGEN)
  # The front page (doc/reference.md), then the headers.
  list(JOIN ZUDIRO_PUBLIC_HEADERS " " _zudiro_doxygen_input)
  set(_zudiro_doxygen_input "doc/reference.md ${_zudiro_doxygen_input}")
  add_custom_target(zudiro_doxygen
    COMMAND ${CMAKE_COMMAND} -E remove_directory ${PROJECT_BINARY_DIR}/doxygen
    COMMAND ${CMAKE_COMMAND} -E env "ZUDIRO_DOXYGEN_INPUT=${_zudiro_doxygen_input}"
            "ZUDIRO_DOXYGEN_OUTPUT=${PROJECT_BINARY_DIR}/doxygen"
            ${ZUDIRO_DOXYGEN} ${PROJECT_SOURCE_DIR}/Doxyfile
    COMMAND ${Python_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/check_reference.py
            ${PROJECT_BINARY_DIR}/doxygen/html
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Doxygen reference of the installed headers: ${PROJECT_BINARY_DIR}/doxygen/html/index.html"
    VERBATIM)
endif()
