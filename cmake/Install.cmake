# What `cmake --install` puts under a prefix and what `cpack -G DEB` packs: the game, its shared
# libraries (beside each other in lib/wrapstrike, found through the run path), its content, a desktop
# entry and an icon. The installed game looks for its content in share/wrapstrike/content next to
# its bin folder.
include(GNUInstallDirs)
set(WRAP_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/wrapstrike)

set(wrap_libs)
foreach(facility core serialize tween spline physics nav render audio input ui anim platform)
  if(TARGET engine_${facility})
    list(APPEND wrap_libs engine_${facility})
  endif()
endforeach()
if(TARGET wrapstrike_game)
  list(APPEND wrap_libs wrapstrike_game)
endif()
set_target_properties(${wrap_libs} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ${wrap_libs} LIBRARY DESTINATION ${WRAP_INSTALL_LIBDIR})
if(TARGET wrapstrike)
  set_target_properties(wrapstrike PROPERTIES INSTALL_RPATH "$ORIGIN/../${WRAP_INSTALL_LIBDIR}")
  install(TARGETS wrapstrike RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/wrapstrike/content)
# The navigation meshes baked with the build (tools/navbake), found in share/wrapstrike/navmesh.
if(WRAP_BAKE_NAVMESH AND TARGET navmesh_baked)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/navmesh/ DESTINATION ${CMAKE_INSTALL_DATADIR}/wrapstrike/navmesh OPTIONAL
          FILES_MATCHING PATTERN "*.navmesh")
endif()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/wrapstrike.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/wrapstrike.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME wrapstrike)
set(CPACK_PACKAGE_VERSION 0.1.0)
set(CPACK_PACKAGE_CONTACT "Wrapstrike developers <dev@wrapstrike.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "One-finger action game: throw sticky tape and wrap up the enemies")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_STRIP_FILES ON)
# The shared libraries the game links (SDL2, Bullet, Recast, epoxy, ...) come from dpkg-shlibdeps;
# what it loads at run time without linking is named here: the Chinese font and the GL drivers.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/src ${CMAKE_BINARY_DIR}/engine)
include(CPack)
