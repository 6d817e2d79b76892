# Extension libraries that the loader tests open for real, built into a folder of their own.
set(OC_TEST_EXTENSION_DIR ${CMAKE_BINARY_DIR}/tests/extensions)
foreach(extension good mixed old buildonly)
  add_library(ocext_${extension} MODULE ${CMAKE_CURRENT_LIST_DIR}/extensions/ocext_${extension}.cpp)
  target_include_directories(ocext_${extension} PRIVATE ${CMAKE_SOURCE_DIR}/OCCore)
  set_target_properties(ocext_${extension} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${OC_TEST_EXTENSION_DIR})
  add_dependencies(test_services ocext_${extension})
endforeach()
# The good extension uses the core's classes; the build-only library links the core too, as a
# helper library would.
target_link_libraries(ocext_good PRIVATE OCCore)
target_link_libraries(ocext_buildonly PRIVATE OCCore)
target_compile_definitions(test_services PRIVATE OC_TEST_EXTENSION_DIR="${OC_TEST_EXTENSION_DIR}")
