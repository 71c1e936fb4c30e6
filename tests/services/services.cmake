isms_add_test(NAME tst_inheritance SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_inheritance.cpp LIBS IsmsServices IsmsTestData)
isms_add_test(NAME tst_recommendation SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_recommendation.cpp LIBS IsmsServices)
isms_add_test(NAME tst_textformatter SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_textformatter.cpp LIBS IsmsServices)
isms_add_test(NAME tst_reportservice
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_reportservice.cpp ${CMAKE_CURRENT_LIST_DIR}/ServicesTestFixture.h
  LIBS IsmsServices IsmsStorage)
isms_add_test(NAME tst_cockpit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_cockpit.cpp ${CMAKE_CURRENT_LIST_DIR}/ServicesTestFixture.h
  LIBS IsmsServices IsmsStorage)
isms_add_test(NAME tst_catalogsearch SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_catalogsearch.cpp LIBS IsmsServices)
isms_add_test(NAME tst_referencedocs
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_referencedocs.cpp ${CMAKE_CURRENT_LIST_DIR}/ServicesTestFixture.h
  LIBS IsmsServices IsmsExport IsmsStorage)
