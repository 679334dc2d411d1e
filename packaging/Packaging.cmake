# The installable package: `cpack` in a build folder makes a .deb of the app
# with its menu entry, icons and the udev rule for USB receipt printers.
# Debian's runtime libraries are found by dpkg-shlibdeps; the tools the app
# starts by name are declared here.
include(GNUInstallDirs)

set(KUVARI_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
install(TARGETS kuvari-adm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KUVARI_PACKAGING_DIR}/app.kuvari.adm.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KUVARI_PACKAGING_DIR}/70-kuvari-receipt-printers.rules DESTINATION lib/udev/rules.d)
foreach(icon IN ITEMS "32x32:32x32.png" "128x128:128x128.png" "256x256:128x128@2x.png")
  string(REPLACE ":" ";" size_and_file ${icon})
  list(GET size_and_file 0 size)
  list(GET size_and_file 1 file)
  install(FILES ${CMAKE_SOURCE_DIR}/icons/${file} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps
          RENAME app.kuvari.adm.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/icons/logo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME app.kuvari.adm.svg)

# Debian wants the copyright, a changelog and a manual page; the last two gzipped
# without a timestamp so that the same sources make the same package.
set(KUVARI_PACKAGE_DOCS ${CMAKE_BINARY_DIR}/package-docs)
configure_file(${KUVARI_PACKAGING_DIR}/changelog.in ${KUVARI_PACKAGE_DOCS}/changelog @ONLY)
configure_file(${KUVARI_PACKAGING_DIR}/kuvari-adm.1.in ${KUVARI_PACKAGE_DOCS}/kuvari-adm.1 @ONLY)
foreach(doc IN ITEMS changelog kuvari-adm.1)
  execute_process(COMMAND gzip -9nc ${KUVARI_PACKAGE_DOCS}/${doc} OUTPUT_FILE ${KUVARI_PACKAGE_DOCS}/${doc}.gz
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
install(FILES ${KUVARI_PACKAGING_DIR}/copyright ${KUVARI_PACKAGE_DOCS}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kuvari-adm)
install(FILES ${KUVARI_PACKAGE_DOCS}/kuvari-adm.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# cpack installs only what the package holds: the app, not the local platform or the benchmarks.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kuvari-adm)
set(CPACK_PACKAGE_VENDOR "Kuvari")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Kuvari restaurant admin")
# Debian's description lines stay under 80 columns; CPack indents the lines after the first.
set(CPACK_PACKAGE_DESCRIPTION "Pedidos, cardápio, entregadores, horários e impressão de comandas
em impressoras térmicas (CUPS, USB, serial e Bluetooth).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kuvari <suporte@kuvari.app>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# lp/lpstat/lpadmin and friends, xdg-open for links and the CUPS page.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "cups-client, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups, bluez")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "system-config-printer")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${KUVARI_PACKAGING_DIR}/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
