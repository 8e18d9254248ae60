# make install (cmake --install build/native): the native mksfx and what it needs, below
# CMAKE_INSTALL_PREFIX (DESTDIR honoured). Native tree only: the stub comes from the win32 tree.
#   bin/mksfx
#   share/brovik-sfx/sfxstub.exe         where an installed mksfx looks first (builder/run/stub_locator.h)
#   share/man/man1/mksfx.1
#   share/doc/brovik-sfx/README.md
# The folders are fixed, not taken from GNUInstallDirs: mksfx finds its stub at ../share/brovik-sfx
# from its own folder. Every rule is in the component "mksfx". make install writes
# install_manifest.txt into the tree, which make uninstall reads; make package installs the
# component alone (cmake --install --component mksfx), which writes install_manifest_mksfx.txt
# instead and so leaves the record of make install as it was.
if(NOT SFX_WIN32)
  if(SFX_WIN32_BUILD_DIR)
    set(SFX_INSTALL_STUB ${SFX_WIN32_BUILD_DIR}/sfxstub.exe)
  else()
    set(SFX_INSTALL_STUB ${SFX_ROOT}/build/win32/sfxstub.exe)
  endif()
  install(TARGETS mksfx RUNTIME DESTINATION bin COMPONENT mksfx)
  install(FILES ${SFX_INSTALL_STUB} DESTINATION share/${SFX_SHARE_FOLDER} COMPONENT mksfx)
  install(FILES ${SFX_ROOT}/doc/mksfx.1 DESTINATION share/man/man1 COMPONENT mksfx)
  install(FILES ${SFX_ROOT}/README.md DESTINATION share/doc/${SFX_SHARE_FOLDER} COMPONENT mksfx)
endif()
