# isms_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [GUI] [POSTGRES] [WEBENGINE] [TIMEOUT <seconds>])
# One Qt Test executable registered with CTest. Every test gets a private HOME and
# XDG folders under the build tree so that no run touches a real user's data.
# POSTGRES registers it a second time as <name>_postgres with ISMS_TEST_STORE=postgresql,
# so that the servers it starts run on PostgreSQL instead of SQLite.
# Tests that read the real inputs beside the checkout (the Kompendium XML and the Grundschutz++ files
# in ISMS_FIXTURES_DIR) are recognised by their sources. In a clone without those files they are
# registered as disabled, and one message at configure time says what is missing and where. Tests
# that need just some real catalog (they include RealCatalog.h) run on the shipped Grundschutz++
# files when the Kompendium is missing.
# WEBENGINE marks a test that runs Qt WebEngine (a PDF is printed): under AddressSanitizer it gets
# ISMS_WEBENGINE_ASAN_OPTIONS appended to ASAN_OPTIONS.

# Qt WebEngine (Chromium) deletes objects of its own through a pointer whose type has another
# size than the object (ASan: new-delete-type-mismatch, in ~WebContentsAdapter). GCC 12's
# AddressSanitizer cannot suppress that report by function or library name: its suppression file
# knows interceptor_name, interceptor_via_fun, interceptor_via_lib and odr_violation, none of which
# reaches the check in operator delete, and refuses entries of any other kind. The asan preset
# therefore turns this one check off for the WEBENGINE tests alone, through their CTest
# environment; every other test keeps it.
set(ISMS_WEBENGINE_ASAN_OPTIONS "" CACHE STRING "Appended to ASAN_OPTIONS for the tests that run Qt WebEngine")
set(ISMS_KOMPENDIUM_FIXTURE "${ISMS_FIXTURES_DIR}/XML_Kompendium_2023.xml")
if(NOT EXISTS "${ISMS_KOMPENDIUM_FIXTURE}")
  message(WARNING "The real Kompendium ${ISMS_KOMPENDIUM_FIXTURE} is missing: the tests that read it are "
                  "skipped (ctest lists them as disabled); those that need just a catalog use the shipped "
                  "Grundschutz++ files. Put XML_Kompendium_2023.xml (and the gspp/ folder) there, or configure "
                  "with -DISMS_FIXTURES_DIR=<folder that holds them>.")
endif()

# OUT: the inputs the sources read that are missing; empty when the test can run.
function(isms_missing_inputs OUT)
  set(needs_kompendium FALSE)
  set(needs_gspp FALSE)
  set(needs_catalog FALSE)
  foreach(source IN LISTS ARGN)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(path MATCHES "\\.(cpp|h)$" AND EXISTS "${path}")
      file(STRINGS "${path}" hits REGEX "ISMS_FIXTURES_DIR.*XML_Kompendium_2023|#include \"(KompendiumServer|LocalCatalogDatabase)\\.h\"")
      if(hits)
        set(needs_kompendium TRUE)
      endif()
      file(STRINGS "${path}" hits REGEX "/gspp/control_layer")
      if(hits)
        set(needs_gspp TRUE)
      endif()
      file(STRINGS "${path}" hits REGEX "#include \"RealCatalog\\.h\"")
      if(hits)
        set(needs_catalog TRUE)
      endif()
    endif()
  endforeach()
  set(missing)
  if(needs_kompendium AND NOT EXISTS "${ISMS_KOMPENDIUM_FIXTURE}")
    list(APPEND missing "${ISMS_KOMPENDIUM_FIXTURE}")
  endif()
  if(needs_gspp AND NOT EXISTS "${ISMS_FIXTURES_DIR}/gspp/control_layer")
    list(APPEND missing "${ISMS_FIXTURES_DIR}/gspp")
  endif()
  if(needs_catalog AND NOT EXISTS "${ISMS_KOMPENDIUM_FIXTURE}" AND NOT EXISTS "${ISMS_GSPP_CATALOG_DIR}/control_layer")
    list(APPEND missing "a catalog")
  endif()
  set(${OUT} "${missing}" PARENT_SCOPE)
endfunction()

function(isms_register_test NAME TARGET TIMEOUT GUI)
  add_test(NAME ${NAME} COMMAND ${TARGET})
  set(home "${CMAKE_CURRENT_BINARY_DIR}/${NAME}.home")
  set(env
    "HOME=${home}"
    "XDG_DATA_HOME=${home}/.local/share"
    "XDG_CONFIG_HOME=${home}/.config"
    "XDG_CACHE_HOME=${home}/.cache"
    "XDG_RUNTIME_DIR=${home}/.runtime"
    "QT_QPA_PLATFORM=offscreen"
    ${ARGN})
  set_tests_properties(${NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${TIMEOUT})
  if(GUI)
    set_tests_properties(${NAME} PROPERTIES LABELS gui)
  endif()
endfunction()

function(isms_add_test)
  cmake_parse_arguments(ARG "GUI;POSTGRES;WEBENGINE" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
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
    ISMS_FIXTURES_DIR="${ISMS_FIXTURES_DIR}"
    ISMS_SHIPPED_CATALOG_DIR="${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_DATADIR}/isms/catalogs/gspp")

  isms_register_test(${ARG_NAME} ${ARG_NAME} ${ARG_TIMEOUT} "${ARG_GUI}")
  set(names ${ARG_NAME})
  if(ARG_POSTGRES)
    isms_register_test(${ARG_NAME}_postgres ${ARG_NAME} ${ARG_TIMEOUT} "${ARG_GUI}" "ISMS_TEST_STORE=postgresql")
    list(APPEND names ${ARG_NAME}_postgres)
  endif()
  if(ARG_WEBENGINE AND ISMS_WEBENGINE_ASAN_OPTIONS)
    set_tests_properties(${names} PROPERTIES ENVIRONMENT_MODIFICATION
                         "ASAN_OPTIONS=path_list_append:${ISMS_WEBENGINE_ASAN_OPTIONS}")
  endif()
  isms_missing_inputs(missing ${ARG_SOURCES})
  if(missing)
    set_tests_properties(${names} PROPERTIES DISABLED TRUE)
  endif()
endfunction()
