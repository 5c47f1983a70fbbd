# The XML layer stands on libxml2 and libxslt.
pkg_check_modules(TOLK_XML REQUIRED IMPORTED_TARGET libxml-2.0 libxslt)
target_link_libraries(TolkPlatform PRIVATE PkgConfig::TOLK_XML)
