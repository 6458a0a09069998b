# The model library: records, files, the meter link and its workflows. No wxWidgets: a stray
# wx include here fails to build. Shared by the main build and the fuzz build.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBUSB REQUIRED IMPORTED_TARGET libusb-1.0)

set(DLS_SRC_DIR ${CMAKE_CURRENT_LIST_DIR}/../src)
include(${CMAKE_CURRENT_LIST_DIR}/Sources.cmake)
list(TRANSFORM DLS_MODEL_SOURCES PREPEND ${DLS_SRC_DIR}/../ OUTPUT_VARIABLE DLS_MODEL_FILES)
add_library(dlsmodel STATIC ${DLS_MODEL_FILES})
if(COMMAND dls_warnings)
    dls_warnings(dlsmodel)
endif()
# Its include root holds only its own folders: the model cannot include what sits above it.
set(DLS_MODEL_INCLUDE ${CMAKE_BINARY_DIR}/include-model)
file(MAKE_DIRECTORY ${DLS_MODEL_INCLUDE})
foreach(folder data device analysis document cli)
    file(CREATE_LINK ${DLS_SRC_DIR}/${folder} ${DLS_MODEL_INCLUDE}/${folder} SYMBOLIC)
endforeach()
target_include_directories(dlsmodel PUBLIC ${DLS_MODEL_INCLUDE})
# Headers only: the program links the real libusb-1.0, tests the simulated meter.
target_include_directories(dlsmodel SYSTEM PUBLIC ${LIBUSB_INCLUDE_DIRS})
set_target_properties(dlsmodel PROPERTIES POSITION_INDEPENDENT_CODE ON)
# A large workspace is read on two threads.
find_package(Threads REQUIRED)
target_link_libraries(dlsmodel PUBLIC Threads::Threads)
