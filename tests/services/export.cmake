# Report export: golden CSV and HTML files, file errors, and PDFs printed by Qt WebEngine
# (offscreen; several seconds per PDF on a busy machine, hence the generous time-out).
isms_add_test(NAME tst_reportexport WEBENGINE SOURCES tst_reportexport.cpp LIBS IsmsExport TIMEOUT 900)
target_compile_definitions(tst_reportexport PRIVATE ISMS_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/golden")
