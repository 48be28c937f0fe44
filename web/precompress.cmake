# Beside each file of the site that compresses, its brotli (.br) and gzip (.gz) forms at their
# highest settings, for a server that sends them by the browser's Accept-Encoding (web/serve.mjs
# does; so can any static host). Only files newer than their compressed forms are compressed again.
#   cmake -DSITE=build-web/site -DBROTLI=/usr/bin/brotli -DGZIP=/usr/bin/gzip -P web/precompress.cmake
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE files LIST_DIRECTORIES false ${SITE}/*.html ${SITE}/*.js ${SITE}/*.mjs ${SITE}/*.css
  ${SITE}/*.wasm ${SITE}/*.json ${SITE}/*.webmanifest ${SITE}/*.svg ${SITE}/*.txt ${SITE}/*.md ${SITE}/*LICENSE)
foreach(file IN LISTS files)
  if(NOT EXISTS ${file}.br OR ${file} IS_NEWER_THAN ${file}.br)
    execute_process(COMMAND ${BROTLI} --quality=11 --force --no-copy-stat --output=${file}.br ${file} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "brotli could not compress ${file}")
    endif()
  endif()
  if(NOT EXISTS ${file}.gz OR ${file} IS_NEWER_THAN ${file}.gz)
    # -n: no name or time inside, so that the same file gives the same bytes.
    execute_process(COMMAND ${GZIP} -9 -n -c ${file} OUTPUT_FILE ${file}.gz RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip could not compress ${file}")
    endif()
  endif()
endforeach()
