# Read-only domain services over the repositories. Qt Core only: the highlighter
# returns ranges and the user interface applies them to its rich-text control.
add_library(IsmsServices STATIC
  ${CMAKE_CURRENT_LIST_DIR}/InheritanceService.h ${CMAKE_CURRENT_LIST_DIR}/InheritanceService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BausteinRecommendationService.h ${CMAKE_CURRENT_LIST_DIR}/BausteinRecommendationService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportService.h ${CMAKE_CURRENT_LIST_DIR}/ReportService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CockpitService.h ${CMAKE_CURRENT_LIST_DIR}/CockpitService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReferenceDocumentService.h ${CMAKE_CURRENT_LIST_DIR}/ReferenceDocumentService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RequirementTextFormatter.h ${CMAKE_CURRENT_LIST_DIR}/RequirementTextFormatter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CatalogSearchService.h ${CMAKE_CURRENT_LIST_DIR}/CatalogSearchService.cpp)
target_include_directories(IsmsServices PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(IsmsServices PUBLIC IsmsRepository IsmsDomain Qt6::Core)
