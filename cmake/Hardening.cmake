# Hardening: the flags Debian's dpkg-buildflags gives with hardening=+all,
# set here so that every build has them, with or without dpkg-dev.
#
#   -D_FORTIFY_SOURCE=2          checked string and memory functions (needs
#                                optimisation; left out under the sanitizers,
#                                whose own checks it would bypass)
#   -fstack-protector-strong     canaries in functions with local arrays
#   -fstack-clash-protection     stack probes, so that no allocation jumps
#                                over the guard page
#   -fcf-protection              indirect-branch tracking and shadow-stack
#                                marks (x86)
#   -Wformat -Werror=format-security
#   -Wl,-z,relro -Wl,-z,now      relocations resolved at start, then read-only
#   PIE                          for every executable that is not linked
#                                statically (set per target by the caller)
#
# MinGW-w64 keeps the stack protector and fortify (both from libssp, linked in
# statically); relro, now, PIE, stack clash and CET marks are ELF matters.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

option(MERIDAX_HARDENING "Build with the hardening flags of dpkg-buildflags" ON)

if(MERIDAX_HARDENING)
  add_compile_options(-Wformat -Werror=format-security)

  if(NOT MERIDAX_SANITIZE AND NOT MERIDAX_FUZZ)
    # Undefined first: some compilers define it on their own.
    add_compile_options(
      "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  endif()

  check_cxx_compiler_flag(-fstack-protector-strong MERIDAX_HAVE_STACK_PROTECTOR)
  if(MERIDAX_HAVE_STACK_PROTECTOR)
    add_compile_options(-fstack-protector-strong)
    # On the link line too: MinGW's driver then links libssp.
    add_link_options(-fstack-protector-strong)
  endif()
  if(WIN32 AND NOT MERIDAX_SANITIZE AND NOT MERIDAX_FUZZ)
    # MinGW's fortified functions live in libssp as well.
    link_libraries(ssp)
  endif()

  if(NOT WIN32)
    foreach(flag -fstack-clash-protection -fcf-protection)
      string(MAKE_C_IDENTIFIER "MERIDAX_HAVE${flag}" have)
      check_cxx_compiler_flag(${flag} ${have})
      if(${have})
        add_compile_options(${flag})
      endif()
    endforeach()

    check_linker_flag(CXX "LINKER:-z,relro,-z,now" MERIDAX_HAVE_RELRO_NOW)
    if(MERIDAX_HAVE_RELRO_NOW)
      add_link_options("LINKER:-z,relro" "LINKER:-z,now")
    endif()

    # Position-independent code everywhere, and a PIE link for every
    # executable but those marked MERIDAX_NO_PIE (the statically linked
    # viewer: a static PIE relocates itself at every start).
    include(CheckPIESupported)
    check_pie_supported(OUTPUT_VARIABLE pie_output LANGUAGES CXX)
    if(CMAKE_CXX_LINK_PIE_SUPPORTED)
      add_compile_options(-fPIE)
      add_link_options("$<$<AND:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>,$<NOT:$<BOOL:$<TARGET_PROPERTY:MERIDAX_NO_PIE>>>>:-pie>")
    endif()
  endif()
endif()
