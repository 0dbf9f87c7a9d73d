# Installs the client like any Linux desktop application and packs it as a .deb:
#   cmake --install <build> [--prefix /usr]      cpack -G DEB --config <build>/CPackConfig.cmake
# The binary's own install rule sits beside its target in src/client/.
include(GNUInstallDirs)

# Only the client is installed, so installing (and cpack, which installs) need not build the
# tests, benchmarks and fuzzers first: build kestravane, then install or pack.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(KV_ICON_SIZES 16 22 24 32 48 64 128 256 512)

if(KV_BUILD_DESKTOP)
  install(FILES ${PROJECT_SOURCE_DIR}/data/${KV_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/data/${KV_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # The desktop entry is D-Bus activatable: the session bus starts the client (in the tray,
  # the call that started it then shows the window or a page) when no copy runs.
  # The binary's path is known only when installing (cpack installs under /usr).
  install(CODE "
    file(READ \"${PROJECT_SOURCE_DIR}/data/${KV_APP_ID}.service.in\" text)
    string(REPLACE \"@KV_APP_ID@\" \"${KV_APP_ID}\" text \"\${text}\")
    string(REPLACE \"@BINDIR@\" \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\" text \"\${text}\")
    file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/dbus-1/services/${KV_APP_ID}.service\"
         \"\${text}\")")
  foreach(size IN LISTS KV_ICON_SIZES)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/hicolor/${size}x${size}/${KV_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()

# CPack DEB. Library dependencies come from dpkg-shlibdeps reading the installed binary, so they
# follow whatever the build linked; xdg-utils is added by hand because the client only starts
# xdg-open as a program, which no linker records; so is libglib2.0-bin, whose gapplication the
# desktop entry's shortcuts call.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestravane)
set(CPACK_PACKAGE_VERSION ${KV_APP_VERSION})
set(CPACK_PACKAGE_VENDOR ${KV_APP_NAME})
set(CPACK_PACKAGE_CONTACT "KestraVane desktop team <desktop@kestravane.eu>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "European markets messenger")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# The summary above is the synopsis line; this is the long description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A desktop companion for the KestraVane web site: the site in its own window,\n\
a tray icon with shortcuts into it, update checks with a desktop\n\
notification, and off-site links handed to the default browser.")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KV_DEFAULT_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The web process runs in WebKit's bubblewrap sandbox, its D-Bus filtered by xdg-dbus-proxy.
# WebKit plays video and sound through GStreamer plug-ins that it only recommends: without
# them the site's live TV (H.264/AAC over Media Source Extensions) reports "not supported",
# so the client depends on them, and on a sound output that PulseAudio and PipeWire both take.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "xdg-utils, libglib2.0-bin, bubblewrap, xdg-dbus-proxy, gstreamer1.0-plugins-base, \
gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-libav, gstreamer1.0-gl, \
gstreamer1.0-pulseaudio | gstreamer1.0-alsa")
# Emoji in colour, ALSA output where no sound server runs, and spelling dictionaries in the
# main European languages: the client works without them, but users expect them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-noto-color-emoji, gstreamer1.0-alsa, hunspell-en-us, hunspell-en-gb, \
hunspell-de-de, hunspell-fr, hunspell-es, hunspell-it, hunspell-nl, hunspell-pl, hunspell-pt-pt")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

find_program(KV_DPKG dpkg)
if(KV_DPKG)
  execute_process(COMMAND ${KV_DPKG} --print-architecture
                  OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()

include(CPack)
