# The Debian package: `cmake --build build --target package` (CPack) writes
# build/qv_<version>_<arch>.deb. It installs
#
#   /usr/lib/qv/                   QvServer, QvClient, QvUpgrade, upgrade-account-set
#   /usr/share/qv/data/            the template of this version and an empty registry
#   /lib/systemd/system/qv-server.service
#                                  QvServer --headless as the user "qv" on /var/lib/qv
#   /usr/share/applications/qvclient.desktop and its icon
#
# The account sets live in /var/lib/qv/data, the server's program folder; the
# maintainer scripts put the template there, and on an upgrade back every
# account set up and carry it over to the new template.

# The packaged databases are made for the package, so a demo account set the
# developer's build/bin holds never ends up in the registry that ships.
set(QV_PACKAGE_DATA ${CMAKE_BINARY_DIR}/package-data)
add_custom_command(
  OUTPUT ${QV_PACKAGE_DATA}/data/Sample/QvData.mdb ${QV_PACKAGE_DATA}/data/QvSys.mdb
  COMMAND ${CMAKE_COMMAND} -E rm -f ${QV_PACKAGE_DATA}/data/QvSys.mdb
  COMMAND qvtemplate --out ${QV_PACKAGE_DATA}
  DEPENDS qvtemplate
          ${CMAKE_SOURCE_DIR}/schema/qv.schema
          ${CMAKE_SOURCE_DIR}/schema/template.rows
  COMMENT "Building the packaged template and registry"
  VERBATIM)
add_custom_target(qv_package_data ALL
  DEPENDS ${QV_PACKAGE_DATA}/data/Sample/QvData.mdb ${QV_PACKAGE_DATA}/data/QvSys.mdb)

set(QV_PROGRAMS QvServer QvUpgrade)
if(TARGET QvClient)
  list(APPEND QV_PROGRAMS QvClient)
endif()
install(TARGETS ${QV_PROGRAMS} RUNTIME DESTINATION lib/qv)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/upgrade-account-set DESTINATION lib/qv)
install(FILES ${QV_PACKAGE_DATA}/data/QvSys.mdb DESTINATION share/qv/data)
install(FILES ${QV_PACKAGE_DATA}/data/Sample/QvData.mdb ${QV_PACKAGE_DATA}/data/Sample/QvData.postgres.sql
        DESTINATION share/qv/data/Sample)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/qv-server.service DESTINATION /lib/systemd/system)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/qvclient.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/qvclient.svg DESTINATION share/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Qv developers <qv@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Qv stock and office-supplies system (server, client, upgrade tool)")
set(CPACK_PACKAGE_DESCRIPTION
    "Registers, purchasing, requisitions, stock-taking, the inventory ledger, petty finance,\nstaff records and reports for a small or medium organisation. The interface is in simplified Chinese.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/debian/preinst
    ${CMAKE_SOURCE_DIR}/packaging/debian/postinst
    ${CMAKE_SOURCE_DIR}/packaging/debian/prerm
    ${CMAKE_SOURCE_DIR}/packaging/debian/postrm)
include(CPack)
