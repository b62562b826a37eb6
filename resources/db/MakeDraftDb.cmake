# cmake -DSQLITE3=... -DSCHEMA=... -DSEED=... -DOUTPUT=... -P MakeDraftDb.cmake
# Builds the delivered database from scratch beside OUTPUT and moves it into place only when
# complete, so a failed step never leaves a half-made "draft.dat" that looks up to date.
set(_tmp "${OUTPUT}.tmp")
file(REMOVE "${_tmp}")
foreach(_sql IN ITEMS "${SCHEMA}" "${SEED}")
  execute_process(COMMAND "${SQLITE3}" -batch -bail "${_tmp}"
    INPUT_FILE "${_sql}" RESULT_VARIABLE _rc ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    file(REMOVE "${_tmp}")
    message(FATAL_ERROR "sqlite3 failed on ${_sql}: ${_err}")
  endif()
endforeach()
file(RENAME "${_tmp}" "${OUTPUT}")
