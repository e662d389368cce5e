# Reproducible builds: the same commit gives the same bytes from any folder.
# The compiler writes the source and build folders' paths into the objects
# (in __FILE__ and the debug information); they are mapped to fixed names.
# Dates come from SOURCE_DATE_EPOCH (the Makefile sets it from the last
# commit); the packages get their file times and modes fixed by
# cmake/normalize-staging.cmake before they are archived.
include(CheckCXXCompilerFlag)

check_cxx_compiler_flag(-ffile-prefix-map=a=b MERIDAX_HAVE_FILE_PREFIX_MAP)
if(MERIDAX_HAVE_FILE_PREFIX_MAP)
  # The build folder is often inside the source folder: its map comes last,
  # so that either map gives a name that does not depend on the folders.
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                      -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
endif()
# A __DATE__ or __TIME__ in the sources would make every build differ.
add_compile_options(-Wdate-time)

if(WIN32)
  # A PE file carries a link time stamp unless told not to.
  include(CheckLinkerFlag)
  check_linker_flag(CXX "LINKER:--no-insert-timestamp" MERIDAX_HAVE_NO_INSERT_TIMESTAMP)
  if(MERIDAX_HAVE_NO_INSERT_TIMESTAMP)
    add_link_options("LINKER:--no-insert-timestamp")
  endif()
endif()

set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/normalize-staging.cmake)
