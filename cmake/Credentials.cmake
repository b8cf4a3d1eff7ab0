# Built-in service credentials. The defaults are the sandbox's demo applications, so no real
# secret lives in the source; a release build passes its own values.
set(ONLINEUPLOAD_FACEBOOK_APP_ID "18402763915" CACHE STRING "Facebook application id (11 digits)")
set(ONLINEUPLOAD_FACEBOOK_APP_KEY "5d0c8a6e2f4b17c3a9e8d2b6f01c4a7e" CACHE STRING "Facebook application key")
set(ONLINEUPLOAD_FACEBOOK_APP_SECRET "c7a1e94b3d0f62a8e5b17d4c9f2a6e30" CACHE STRING "Facebook application secret")
set(ONLINEUPLOAD_DAILYMOTION_API_KEY "3f9b2c71d04e8a65b1c2" CACHE STRING "Dailymotion API key")
set(ONLINEUPLOAD_DAILYMOTION_API_SECRET "a8d3f0e61b9c24570ef3d8a1c6b29e04f7a53c1d" CACHE STRING "Dailymotion API secret")
set(ONLINEUPLOAD_VIMEO_CONSUMER_KEY "e41b7d90c3a25f68d1e09b4c7a36f2d5" CACHE STRING "Vimeo consumer key")
set(ONLINEUPLOAD_VIMEO_CONSUMER_SECRET "9c4e1a7f3b0d6e28" CACHE STRING "Vimeo consumer secret")
set(ONLINEUPLOAD_YOUTUBE_CLIENT_ID "4827159306412.apps.googleusercontent.com" CACHE STRING "Google OAuth client id")
set(ONLINEUPLOAD_YOUTUBE_CLIENT_SECRET "Xq7bT2mKp9LwZr4VnE8sYc3H" CACHE STRING "Google OAuth client secret")
set(ONLINEUPLOAD_YOUTUBE_DEVELOPER_KEY "AI39si575yx8xm5MslfY5ubiheyEd7P4zDL_ak6J0kGODKdinZnLXicaBAg8WY1jzIRlNQb0prFmbh7-wy5yq1XoY1BaIMcAxY" CACHE STRING "YouTube data API developer key (98 letters, digits, - and _)")
string(LENGTH "${ONLINEUPLOAD_YOUTUBE_DEVELOPER_KEY}" ONLINEUPLOAD_YOUTUBE_DEVELOPER_KEY_LENGTH)
if(NOT ONLINEUPLOAD_YOUTUBE_DEVELOPER_KEY MATCHES "^[A-Za-z0-9_-]+$" OR NOT ONLINEUPLOAD_YOUTUBE_DEVELOPER_KEY_LENGTH EQUAL 98)
  # An older cache may still hold the former 51-character default: cmake -U ONLINEUPLOAD_YOUTUBE_DEVELOPER_KEY.
  message(WARNING "ONLINEUPLOAD_YOUTUBE_DEVELOPER_KEY is not 98 letters, digits, - and _")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/credentials.h.in ${CMAKE_BINARY_DIR}/generated/onlineupload/credentials.h @ONLY)
