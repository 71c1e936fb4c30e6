# isms_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [GUI] [TIMEOUT <seconds>])
# One Qt Test executable registered with CTest. Every test gets a private HOME and
# XDG folders under the build tree so that no run touches a real user's data.
function(isms_add_test)
  cmake_parse_arguments(ARG "GUI" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "isms_add_test: unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_NAME OR NOT ARG_SOURCES)
    message(FATAL_ERROR "isms_add_test: NAME and SOURCES are required")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()

  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE Qt6::Test ${ARG_LIBS})
  target_compile_definitions(${ARG_NAME} PRIVATE
    ISMS_FIXTURES_DIR="${ISMS_FIXTURES_DIR}")

  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
  set(home "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.home")
  set(env
    "HOME=${home}"
    "XDG_DATA_HOME=${home}/.local/share"
    "XDG_CONFIG_HOME=${home}/.config"
    "XDG_CACHE_HOME=${home}/.cache"
    "XDG_RUNTIME_DIR=${home}/.runtime"
    "QT_QPA_PLATFORM=offscreen")
  set_tests_properties(${ARG_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${ARG_TIMEOUT})
  if(ARG_GUI)
    set_tests_properties(${ARG_NAME} PROPERTIES LABELS gui)
  endif()
endfunction()
