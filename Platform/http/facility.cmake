# libcurl is opened at run time (CurlLibrary), never linked: only its headers
# are used here, for the types of the entries that are resolved.
pkg_check_modules(CURL REQUIRED libcurl)
target_include_directories(TolkPlatform PUBLIC ${CURL_INCLUDE_DIRS})
