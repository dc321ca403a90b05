# The Debian package (scripts/package.sh): what Debian asks of a package
# beyond the programs, desktop entry and icons that every install carries, and
# CPack's settings. The simulated drum's program is a tool for tests and
# development, and stays out: --simulate and DROVIK_MIDI_API=sim already let
# a user try both programs without a drum.
include(GNUInstallDirs)

set(DROVIK_PACKAGE_NAME vantor-drovik-os-update)
set(DROVIK_PACKAGE_MAINTAINER
    "Vantor Drovik OS Update maintainers <maintainers@drovik-os-update.example>"
    CACHE STRING "The Debian package's Maintainer field")

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(staged ${PROJECT_BINARY_DIR}/packaging)
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${DROVIK_PACKAGE_NAME})
set(man_dir ${CMAKE_INSTALL_MANDIR}/man1)

# The changelog's newest entry names the version being packaged; a new version
# without its entry would ship a changelog that stops one version short.
file(STRINGS ${packaging}/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^${DROVIK_PACKAGE_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is not for ${PROJECT_VERSION}: "
                      "add one for this version")
endif()

find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)

# drovik-update's page comes from its own --help and --version, so it never
# drifts from them (help-for-man.sh lays the help out as help2man reads it);
# the window takes no options and its page is written by hand. Debian wants
# pages and changelogs compressed, without a timestamp.
string(TIMESTAMP DROVIK_MAN_DATE "%B %Y" UTC)
configure_file(${packaging}/drovik-os-update.1.in ${staged}/drovik-os-update.1 @ONLY)
configure_file(${packaging}/changelog ${staged}/changelog COPYONLY)
add_custom_command(
  OUTPUT ${staged}/drovik-update.1
  COMMAND ${HELP2MAN} --no-info --output=${staged}/drovik-update.1
          "--name=install a new OS into a Vantor Drovik over MIDI, without a window"
          --include=${packaging}/drovik-update.h2m
          "${packaging}/help-for-man.sh $<TARGET_FILE:drovik-update>"
  DEPENDS drovik-update ${packaging}/drovik-update.h2m ${packaging}/help-for-man.sh
  COMMENT "Writing drovik-update's manual page from its --help"
  VERBATIM)
set(compressed)
foreach(file drovik-update.1 drovik-os-update.1 changelog)
  add_custom_command(
    OUTPUT ${staged}/${file}.gz
    COMMAND ${GZIP} -9nkf ${staged}/${file}
    DEPENDS ${staged}/${file}
    VERBATIM)
  list(APPEND compressed ${staged}/${file}.gz)
endforeach()
add_custom_target(drovik_package_files ALL DEPENDS ${compressed})

install(FILES ${staged}/drovik-update.1.gz ${staged}/drovik-os-update.1.gz DESTINATION ${man_dir})
install(FILES ${packaging}/copyright ${staged}/changelog.gz DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${DROVIK_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vantor Drovik OS Update developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "OS updater for the Vantor Drovik electronic drum")
# Debian shows the description as it stands: its lines are kept short here.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Installs a new operating system into the Vantor Drovik electronic drum over"
  "MIDI System Exclusive. The OS image travels inside the programs."
  "."
  "drovik-os-update is a window: pick the drum's MIDI input and output, or let"
  "it find the drum, and press one button. drovik-update does the same update"
  "on the command line. Both reach the drum through the ALSA sequencer or JACK,"
  "and can update a built-in simulated drum to try them without one.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${DROVIK_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
