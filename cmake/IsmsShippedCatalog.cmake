# The Grundschutz++ catalogs that come with the programs (CC BY-SA 4.0, see catalogs/gspp/README.md).
# The BSI's files are not kept in the repository; they are taken unchanged from
# ISMS_GSPP_CATALOG_DIR (the shared inputs beside the checkout by default) and laid into
# share/isms/catalogs/gspp beside bin/ in the build tree as in an installation, where the
# programs look for them relative to themselves. Packages take these copies, so that they hold
# exactly what the built programs and their tests used.
include(GNUInstallDirs)

set(ISMS_GSPP_CATALOG_DIR "${ISMS_FIXTURES_DIR}/gspp" CACHE PATH
    "Folder with the BSI's Grundschutz++ files shipped with the programs")

set(isms_gspp_files
    LICENSE
    control_layer/Grundschutz++/sources/profiles/Grundschutz++-profile.json
    control_layer/Grundschutz++/sources/catalogs/Kernel/BSI-Stand-der-Technik-Kernel-catalog.json
    control_layer/Grundschutz++/sources/catalogs/Methodik-Grundschutz++/BSI-Methodik-Grundschutz++-catalog.json
    control_layer/Risikomanagement/BSI-Anforderungen-zum-Risikomanagement-catalog.json)
set(isms_gspp_target "${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_DATADIR}/isms/catalogs/gspp")

if(NOT EXISTS "${ISMS_GSPP_CATALOG_DIR}/control_layer")
  message(WARNING "The Grundschutz++ files are missing in ${ISMS_GSPP_CATALOG_DIR}: the programs are built "
                  "without a shipped catalog. Set -DISMS_GSPP_CATALOG_DIR=<folder with control_layer/>.")
else()

set(isms_gspp_copies)
foreach(file IN LISTS isms_gspp_files)
  add_custom_command(OUTPUT "${isms_gspp_target}/${file}"
                     COMMAND ${CMAKE_COMMAND} -E copy "${ISMS_GSPP_CATALOG_DIR}/${file}" "${isms_gspp_target}/${file}"
                     DEPENDS "${ISMS_GSPP_CATALOG_DIR}/${file}" VERBATIM)
  list(APPEND isms_gspp_copies "${isms_gspp_target}/${file}")
  get_filename_component(folder "${file}" DIRECTORY)
  install(FILES "${isms_gspp_target}/${file}" DESTINATION "${CMAKE_INSTALL_DATADIR}/isms/catalogs/gspp/${folder}"
          COMPONENT catalogs)
endforeach()
add_custom_command(OUTPUT "${isms_gspp_target}/README.md"
                   COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/catalogs/gspp/README.md"
                           "${isms_gspp_target}/README.md"
                   DEPENDS "${CMAKE_SOURCE_DIR}/catalogs/gspp/README.md" VERBATIM)
install(FILES "${isms_gspp_target}/README.md" DESTINATION "${CMAKE_INSTALL_DATADIR}/isms/catalogs/gspp"
        COMPONENT catalogs)
add_custom_target(IsmsShippedCatalog ALL DEPENDS ${isms_gspp_copies} "${isms_gspp_target}/README.md")
endif()
