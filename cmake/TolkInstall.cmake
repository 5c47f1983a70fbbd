# The installation: every program and library of the suite side by side in
# lib/tolkware (each finds the others there, as in the build's bin folder),
# the programs a user starts linked into bin, their manual pages, the
# document data below share/tolkware/html, the install script with the
# settings it registers below share/tolkware, the example system and method
# below share/tolkware/examples, and the copyright and change log below
# share/doc/tolkware. One Debian package holds it.
include(GNUInstallDirs)
find_program(TOLK_GZIP gzip REQUIRED)

set(TOLK_INSTALL_DIR lib/tolkware)

# The programs a user or a script starts (linked into bin, with a manual
# page each), and the libraries the programs and the servers load.
set(tolk_programs TolkInstrument tolk-register tolk-host tolk-host-edit IxtalDiagnostics
                  RivokDiagnostics tolk-gpib-bus tolk-ixtal-sim tolk-rivok-sim
                  tolk-fake-generic-pump)
# What each is, for the NAME line of its manual page.
set(what_TolkInstrument "the host's local instrument server")
set(what_tolk-register "registers the suite's servers and imports registry files")
set(what_tolk-host "command-line stand-in for the host data system")
set(what_tolk-host-edit "the host's method editor window")
set(what_IxtalDiagnostics "service program of the Ixtal pump")
set(what_RivokDiagnostics "service program of the Rivok organizer")
set(what_tolk-gpib-bus "simulated IEEE-488 bus with simulated instruments")
set(what_tolk-ixtal-sim "simulated Ixtal pump on a loopback port")
set(what_tolk-rivok-sim "simulated Rivok organizer on a loopback port")
set(what_tolk-fake-generic-pump "fake server of the generic pump kind")
set(tolk_libraries TolkPlatform TolkCommon TolkCommonControls TolkRemote TolkRemoteDialogs
                   TolkXML Pexin Lusk Tamber Corrin TolkInstr TolkInstrPanel TolkEditMgr)

set_target_properties(${tolk_programs} ${tolk_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ${tolk_programs} ${tolk_libraries}
        RUNTIME DESTINATION ${TOLK_INSTALL_DIR}
        LIBRARY DESTINATION ${TOLK_INSTALL_DIR})
foreach(program IN LISTS tolk_programs)
  install(CODE "
    set(prefix \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    file(MAKE_DIRECTORY \"\${prefix}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK \"../${TOLK_INSTALL_DIR}/${program}\"
         \"\${prefix}/${CMAKE_INSTALL_BINDIR}/${program}\" SYMBOLIC)")
endforeach()

install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/install.sh
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tolkware)
install(FILES ${PROJECT_SOURCE_DIR}/RivokDiagnostics/data/ServiceCode.reg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tolkware)
# The main job's system (its two simulator ports left as @IXTAL_PORT@ and
# @RIVOK_PORT@) and method, which the README's session by hand drives.
install(FILES ${PROJECT_SOURCE_DIR}/scripts/mainjob/system.reg
              ${PROJECT_SOURCE_DIR}/scripts/mainjob/method.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tolkware/examples)

# The maintainer named by the package and its change log.
set(TOLK_PACKAGE_CONTACT "Tolkware developers <tolkware@example.org>"
    CACHE STRING "Maintainer of the Debian package: name <address>")
# The copyright and the change log (compressed, as Debian keeps them), where
# the package's documentation goes.
set(tolk_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/tolkware)
string(TIMESTAMP TOLK_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/cmake/package/changelog.in ${PROJECT_BINARY_DIR}/doc/changelog
               @ONLY)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/doc/changelog.gz
  COMMAND ${TOLK_GZIP} -9nkf ${PROJECT_BINARY_DIR}/doc/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog
  COMMENT "Change log of the package"
  VERBATIM)
add_custom_target(change_log ALL DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/package/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${tolk_doc_dir})

# A manual page per program, made from its --help (help2man) and
# compressed. Without help2man the build goes on without them.
find_program(TOLK_HELP2MAN help2man)
if(TOLK_HELP2MAN)
  set(man_pages)
  foreach(program IN LISTS tolk_programs)
    set(page ${PROJECT_BINARY_DIR}/man/${program}.1)
    add_custom_command(
      OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${TOLK_HELP2MAN} --no-info
              --no-discard-stderr "--version-string=${PROJECT_VERSION}" "--name=${what_${program}}"
              --output=${page} $<TARGET_FILE:${program}>
      COMMAND ${TOLK_GZIP} -9nf ${page}
      DEPENDS ${program}
      COMMENT "Manual page of ${program}"
      VERBATIM)
    list(APPEND man_pages ${page}.gz)
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${man_pages})
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man not found: no manual pages")
endif()

# cpack -G DEB: one package, installed below /usr, with its programs and
# libraries stripped, that depends on the Debian packages of the libraries
# the programs link (dpkg-shlibdeps), and on libcurl, which the HTTP layer
# opens at run time.
set(CPACK_PACKAGE_NAME tolkware)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TOLK_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Instrument control of a preparative LC system for a chromatography data system")
set(CPACK_PACKAGE_DESCRIPTION
    "Tolkware lets a chromatography data system (the host) drive a preparative
liquid-chromatography system of pumps, a column organizer, a column heater
and detectors, over Ethernet, serial lines and IEEE-488 (GPIB).

The package holds the host's local instrument server, the method editor,
the service programs of the Ixtal pump and the Rivok organizer, a
command-line stand-in for the host (tolk-host), and simulators of the
instruments and of the IEEE-488 bus with an example system to drive.
Register the installation with /usr/share/tolkware/install.sh.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS libcurl4)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/bin)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
include(CPack)

# The end-to-end run against an installation: the build installed into a
# prefix of its own, registered from there, the main job run with the
# installed programs, and a manual page in place when they are made.
set(installed_run ${PROJECT_BINARY_DIR}/installed-mainjob)
set(man_check true)
if(TOLK_HELP2MAN)
  set(man_check "test -s \"$1/install/${CMAKE_INSTALL_MANDIR}/man1/tolk-host.1.gz\"")
endif()
add_test(NAME MainJob.Installed
         COMMAND bash -c "rm -rf \"$1\" && cmake --install \"$2\" --prefix \"$1/install\" >/dev/null \
&& \"$3/scripts/run-installed.sh\" \"$1/install\" \"$1\" && ${man_check}"
                 _ ${installed_run} ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
set_tests_properties(MainJob.Installed PROPERTIES TIMEOUT 600 LABELS whole COST 10000)
