# Where `cmake --install` puts the library, its headers and its documents.
#
# Components: `runtime` (what a built program needs: the shared libraries), `development`
# (headers, the link names, the CMake package, the pkg-config file), `fortran` (the
# vornmd-fortran driver and its manual page). The Debian packages are made of them.
# A rule that names no component goes to `tools`.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME tools)

# On Debian and its kind the library goes to the multiarch folder (lib/x86_64-linux-gnu)
# whatever the prefix, as the distribution's own packages do; the system's loader, pkg-config
# and find_package all look there, and the 32-bit and 64-bit libraries can sit side by side.
if(NOT DEFINED CMAKE_INSTALL_LIBDIR AND NOT WIN32 AND CMAKE_LIBRARY_ARCHITECTURE
   AND EXISTS /etc/debian_version)
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH
      "Object code libraries (lib)")
endif()
include(GNUInstallDirs)

install(TARGETS vornmd EXPORT vornmdTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime   # VORNMD.DLL
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
          NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development  # VORNMD.lib
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/vornmd DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT development FILES_MATCHING PATTERN "*.h")

# The README and the user's guide go with the library; the licence too, once the project
# has one.
set(VORNMD_DOCUMENTS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/users-guide.md)
foreach(licence LICENSE LICENSE.md LICENSE.txt COPYING)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${licence})
    list(APPEND VORNMD_DOCUMENTS ${CMAKE_SOURCE_DIR}/${licence})
    set(VORNMD_LICENCE_FILE ${CMAKE_SOURCE_DIR}/${licence})
    break()
  endif()
endforeach()
if(NOT VORNMD_LICENCE_FILE)
  message(STATUS "No LICENSE file in the source tree: the installation carries no licence")
endif()
install(FILES ${VORNMD_DOCUMENTS} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)
