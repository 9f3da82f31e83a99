# The tests of the core on its own (the engine, model and parser on fake
# system services): built on Linux, and for Windows to run under Wine. The
# POSIX ones make their files with POSIX calls and run on Linux only.
set(KOLVEX_CORE_TESTS
  BarcodeEncoderTest BarcodeQrTest ContinuousPageTest DirectoryTest LayoutBarcodeTest
  CompactPageCodecTest LayoutGraphicsTest LayoutMistakesTest LayoutTest LexerTest MasksTest
  PageSpoolTest PreviewDocumentTest PrintFormTest RecordStoreTest ReportRunTest
  SavedReportDamageTest SavedReportTestTools SysDataTextTest SystemServicesTest TextLayoutTest
  ValueApplicationTest ValueReadersTest)
set(KOLVEX_CORE_POSIX_TESTS
  DefinitionBandTest DefinitionExtensionTest DefinitionFieldTest DefinitionFuzzTest
  DefinitionReportTest RecordStoreMemoryTest SavedReportTest)
foreach(list KOLVEX_CORE_TESTS KOLVEX_CORE_POSIX_TESTS)
  list(TRANSFORM ${list} PREPEND ${CMAKE_CURRENT_LIST_DIR}/unit/)
  list(TRANSFORM ${list} APPEND .cpp)
endforeach()
