# The report export: CSV and HTML files, and the PDF printed from the HTML document by
# Qt WebEngine (Core only, no widgets).
find_package(Qt6 REQUIRED COMPONENTS Gui WebEngineCore)

add_library(IsmsExport STATIC
  ExportFile.h ExportFile.cpp
  ExportText.h ExportText.cpp
  ReportExporter.h ReportExporter.cpp
  ReferenceDocumentExporter.h ReferenceDocumentExporter.cpp
  HtmlToPdfExporter.h HtmlToPdfExporter.cpp
  WebEnginePreparation.h WebEnginePreparation.cpp)
target_include_directories(IsmsExport PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(IsmsExport PUBLIC IsmsDomain Qt6::Core Qt6::Gui Qt6::WebEngineCore)
