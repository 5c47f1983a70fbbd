# The board backend's tests: a stand-in for linux-gpib's user library that
# carries the calls on a test bus, found as "libgpib.so.0" on the library
# path of the tests only.
set(gpib_tests ${CMAKE_CURRENT_SOURCE_DIR}/gpib/tests)
set(gpib_standin_dir ${CMAKE_CURRENT_BINARY_DIR}/gpib-standin)
tolk_add_tests(GpibBoardTests ${gpib_tests} TolkGpibBus
               ENVIRONMENT LD_LIBRARY_PATH=${gpib_standin_dir})
add_library(GpibStandIn MODULE ${gpib_tests}/helpers/LibGpibStandIn.cpp)
set_target_properties(GpibStandIn PROPERTIES OUTPUT_NAME libgpib PREFIX "" SUFFIX ".so.0"
                                             LIBRARY_OUTPUT_DIRECTORY ${gpib_standin_dir})
target_link_libraries(GpibStandIn PRIVATE TolkPlatform)
add_dependencies(GpibBoardTests GpibStandIn)
tolk_add_test_helper(GpibBoardTests GpibNoBoardChild ${gpib_tests}/helpers/GpibNoBoardChild.cpp
                     TolkPlatform)
