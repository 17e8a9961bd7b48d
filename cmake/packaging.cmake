# What the installed program carries beside the binary (the manual pages in
# section 1, the desktop entry, the licence and the changelog) and the Debian
# package made from it by CPack. Every version comes from project(VERSION).
include(GNUInstallDirs)

find_program(GZIP_PROGRAM gzip)
set(packaging_dir ${CMAKE_BINARY_DIR}/packaging)

# name.in in the source -> the build with the version filled in -> name.gz,
# compressed without a time stamp so that the same sources give the same bytes.
# Without gzip (a developer's machine may lack it) the files stay uncompressed:
# an install takes them so, and only the package refuses to be made.
function(ravudivu_gzipped source name out_var)
  configure_file(${source} ${packaging_dir}/${name} @ONLY)
  if(NOT GZIP_PROGRAM)
    set(${out_var} ${packaging_dir}/${name} PARENT_SCOPE)
    return()
  endif()
  add_custom_command(
    OUTPUT ${packaging_dir}/${name}.gz
    COMMAND ${GZIP_PROGRAM} -9 -n -f -k ${packaging_dir}/${name}
    DEPENDS ${packaging_dir}/${name}
    COMMENT "Compressing ${name}")
  set(${out_var} ${packaging_dir}/${name}.gz PARENT_SCOPE)
endfunction()

# Read by cpack before it builds the package.
set(CPACK_PROJECT_CONFIG_FILE ${packaging_dir}/package_checks.cmake)
if(GZIP_PROGRAM)
  file(WRITE ${CPACK_PROJECT_CONFIG_FILE} "")
else()
  file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
       "message(FATAL_ERROR \"gzip fehlt: das Paket braucht gepackte Handbuchseiten. \"\n"
       "        \"Bitte gzip installieren (apt-get install gzip) und neu konfigurieren.\")\n")
endif()

ravudivu_gzipped(${PROJECT_SOURCE_DIR}/doc/ravudivu.1.in de/ravudivu.1 man_de)
ravudivu_gzipped(${PROJECT_SOURCE_DIR}/doc/ravudivu.en.1.in ravudivu.1 man_en)
ravudivu_gzipped(${PROJECT_SOURCE_DIR}/packaging/changelog.in changelog changelog)
add_custom_target(packaging_files ALL DEPENDS ${man_de} ${man_en} ${changelog})

install(TARGETS ravudivu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${man_en} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${man_de} DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/ravudivu.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ravudivu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "ravudivu maintainers <maintainers@ravudivu.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "calculator for an end-fed half-wave antenna with a tank circuit")
set(CPACK_PACKAGE_DESCRIPTION
    "ravudivu is a full-screen text-mode program in German for radio amateurs who
build an end-fed half-wave wire antenna, fed at its end through a parallel
tank circuit with a small coupling coil to the 50-ohm coax. From the
resonant frequency, the number of half waves, the tank capacitance and one
of ten iron-powder toroid cores it calculates the length of the radiator
wire, the inductance of the tank coil and the number of turns to wind. An
info page explains the antenna, and short tunes play through the sound
server when one runs.

With --plain the same calculation runs without a screen, for scripts, and
prints the result lines or a JSON object.")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Sound is loaded at run time: a suggestion, never a dependency.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libpulse0")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
