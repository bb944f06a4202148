# The Windows host's tests in this build's ctest: programs of the "win32" cross build, run under
# wine with a display (scripts/test builds both and runs ctest under xvfb-run). Without that
# build they are skipped.
set(ORVANTA_WIN32_BUILD_DIR ${PROJECT_SOURCE_DIR}/build/win32 CACHE PATH
    "Build folder of the win32 preset")
find_program(ORVANTA_WINE wine)
if(NOT ORVANTA_WINE)
  return()
endif()

set(wine_run ${CMAKE_CURRENT_LIST_DIR}/wine-run ${ORVANTA_WIN32_BUILD_DIR})
add_test(NAME win32_wine_prefix COMMAND ${wine_run} --init)
add_test(NAME win32_wine_shutdown COMMAND ${wine_run} --shutdown)
set_tests_properties(win32_wine_prefix PROPERTIES FIXTURES_SETUP win32_wine)
set_tests_properties(win32_wine_shutdown PROPERTIES FIXTURES_CLEANUP win32_wine)
set(wine_tests win32_wine_prefix win32_wine_shutdown)
foreach(program win32_host_test win32_host_process_test)
  add_test(NAME ${program} COMMAND ${wine_run} ${program}.exe)
  set_tests_properties(${program} PROPERTIES FIXTURES_REQUIRED win32_wine)
  list(APPEND wine_tests ${program})
endforeach()
set_tests_properties(${wine_tests} PROPERTIES LABELS wine SKIP_RETURN_CODE 77 TIMEOUT 300
  RESOURCE_LOCK orvanta_windows_on_display)
