# The Grundschutz++ catalogs that come with the programs (CC BY-SA 4.0, see their README).
# They lie in share/isms/catalogs/gspp beside bin/ in the build tree as in an installation,
# where the programs look for them relative to themselves.
include(GNUInstallDirs)

set(ISMS_GSPP_CATALOG_DIR "${CMAKE_SOURCE_DIR}/catalogs/gspp" CACHE PATH
    "Folder with the Grundschutz++ files shipped with the programs")

add_custom_target(IsmsShippedCatalog ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${ISMS_GSPP_CATALOG_DIR}"
          "${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_DATADIR}/isms/catalogs/gspp"
  COMMENT "Grundschutz++-Kataloge neben die Programme legen")

# Client and server both read them, so they form a package of their own (see packaging/).
install(DIRECTORY "${ISMS_GSPP_CATALOG_DIR}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/isms/catalogs/gspp"
        COMPONENT catalogs)
