# Run by CPack once the files are installed into its staging folder and
# before they are archived: every file and folder gets a fixed mode (folders
# and executables 0755, other files 0644, whatever the umask was) and the
# time SOURCE_DATE_EPOCH names, or the last commit's time when it is unset,
# so that the .deb and the zip hold the same bytes from any build.
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
  find_program(GIT git)
  if(GIT)
    execute_process(COMMAND ${GIT} -C "${CPACK_MERIDAX_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_result ERROR_QUIET)
    if(NOT git_result EQUAL 0)
      set(epoch "")
    endif()
  endif()
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  message(STATUS "normalize-staging: no SOURCE_DATE_EPOCH and no git history: file times kept")
  set(epoch "")
else()
  # The .deb writer reads it for the times of its own members.
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()

set(dir "${CPACK_TEMPORARY_DIRECTORY}")
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${dir}/*")
list(SORT entries)
foreach(entry IN LISTS entries)
  if(IS_SYMLINK "${entry}")
    continue()
  elseif(IS_DIRECTORY "${entry}")
    file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  else()
    execute_process(COMMAND test -x "${entry}" RESULT_VARIABLE not_executable)
    if(not_executable EQUAL 0)
      file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
           GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    else()
      file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
  endif()
endforeach()

if(NOT epoch STREQUAL "")
  find_program(TOUCH touch REQUIRED)
  # touch -h sets a symbolic link's own time; the folder itself comes last.
  list(APPEND entries "${dir}")
  foreach(entry IN LISTS entries)
    execute_process(COMMAND ${TOUCH} -h -d "@${epoch}" "${entry}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "normalize-staging: cannot set the time of ${entry}")
    endif()
  endforeach()
endif()
