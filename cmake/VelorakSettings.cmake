# Build settings: values that differ between development and release builds. Release builds pass
# their own with -D; the defaults below are for development only. They reach the code through one
# generated header, VelorakBuildSettings.h.
set(VELORAK_SERVER_URL "http://127.0.0.1:8642" CACHE STRING "Game server base URL (scheme and host, no trailing slash)")
set(VELORAK_STORE_URL "https://velorak.example/app" CACHE STRING "Store page of the game, opened for updates and shared links")
set(VELORAK_FILE_KEY "VelorakDevelopmentFileKey000001" CACHE STRING "Key text of the encrypted JSON files (31 printable ASCII characters; at most 32 are used)")
set(VELORAK_FILE_IV "1029384756102938" CACHE STRING "IV of the encrypted JSON files (16 ASCII decimal digits)")
set(VELORAK_STORE_SALT "VkDevSaltStore16" CACHE STRING "Salt of the protected settings store (16 ASCII characters)")

# Players' builds talk to the server over https only (certificate and host name checked); plain
# http is for the reference server on this machine (or a test server while developing).
if(VELORAK_SERVER_URL MATCHES "/$")
  message(FATAL_ERROR "VELORAK_SERVER_URL must not end in '/'")
endif()
if(NOT VELORAK_SERVER_URL MATCHES "^https://")
  if(NOT VELORAK_SERVER_URL MATCHES "^http://(127\\.0\\.0\\.1|localhost|\\[::1\\])(:[0-9]+)?$")
    if(CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$")
      message(FATAL_ERROR "VELORAK_SERVER_URL must be an https:// URL in release builds")
    endif()
    message(WARNING "VELORAK_SERVER_URL ${VELORAK_SERVER_URL} is neither https nor loopback")
  endif()
endif()

string(LENGTH "${VELORAK_FILE_IV}" _iv_len)
if(NOT _iv_len EQUAL 16 OR NOT VELORAK_FILE_IV MATCHES "^[0-9]+$")
  message(FATAL_ERROR "VELORAK_FILE_IV must be 16 decimal digits")
endif()
string(LENGTH "${VELORAK_STORE_SALT}" _salt_len)
if(NOT _salt_len EQUAL 16)
  message(FATAL_ERROR "VELORAK_STORE_SALT must be 16 characters")
endif()
string(LENGTH "${VELORAK_FILE_KEY}" _key_len)
if(_key_len GREATER 32 OR _key_len EQUAL 0)
  message(FATAL_ERROR "VELORAK_FILE_KEY must be 1 to 32 characters")
endif()

set(VELORAK_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file("${CMAKE_CURRENT_LIST_DIR}/VelorakBuildSettings.h.in"
               "${VELORAK_GENERATED_DIR}/VelorakBuildSettings.h" @ONLY)
