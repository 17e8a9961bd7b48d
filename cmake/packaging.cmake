# What the installed program carries beside the binary (the manual pages in
# section 1, the desktop entry, the licence and the changelog) and the Debian
# package made from it by CPack. Every version comes from project(VERSION);
# the changelog, the licence and the description are those of debian/, which
# also builds the package the distribution's way (dpkg-buildpackage).
include(GNUInstallDirs)

# Both packages carry the changelog, so its newest entry must be this version.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog changelog_head LIMIT_COUNT 1)
set(changelog_version "")
if(changelog_head MATCHES "^ravudivu \\(([^)]*)\\)")
  set(changelog_version "${CMAKE_MATCH_1}")
endif()
if(NOT changelog_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "debian/changelog beginnt mit Version „${changelog_version}“, "
                      "project(VERSION) ist ${PROJECT_VERSION}. Bitte oben in "
                      "debian/changelog einen Eintrag für ${PROJECT_VERSION} schreiben.")
endif()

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
ravudivu_gzipped(${PROJECT_SOURCE_DIR}/debian/changelog changelog changelog)
add_custom_target(packaging_files ALL DEPENDS ${man_de} ${man_en} ${changelog})

install(TARGETS ravudivu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${man_en} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${man_de} DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/ravudivu.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ravudivu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The fields of debian/control as control_<name>; a continued field's lines
# joined by newlines, the "." of an empty description line dropped.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/control control_lines)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/debian/control)
set(field "")
foreach(line IN LISTS control_lines)
  if(line MATCHES "^([A-Za-z-]+): *(.*)")
    set(field control_${CMAKE_MATCH_1})
    set(${field} "${CMAKE_MATCH_2}")
  elseif(field AND line MATCHES "^ (.*)")
    set(text "${CMAKE_MATCH_1}")
    if(text STREQUAL ".")
      set(text "")
    endif()
    string(APPEND ${field} "\n${text}")
  endif()
endforeach()
set(CPACK_PACKAGE_CONTACT "${control_Maintainer}")
string(FIND "${control_Description}" "\n" summary_end)
string(SUBSTRING "${control_Description}" 0 ${summary_end} CPACK_PACKAGE_DESCRIPTION_SUMMARY)
math(EXPR text_start "${summary_end} + 1")
string(SUBSTRING "${control_Description}" ${text_start} -1 CPACK_PACKAGE_DESCRIPTION)
set(CPACK_DEBIAN_PACKAGE_SECTION "${control_Section}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "${control_Priority}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Sound is loaded at run time: a suggestion, never a dependency.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "${control_Suggests}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
