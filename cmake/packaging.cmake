# What other builds find in an installed VORNMD (the CMake package, the pkg-config file) and
# the packages CPack makes of the install rules: Debian packages on Linux, a zip on Windows.
include(CMakePackageConfigHelpers)

set(VORNMD_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vornmd)
install(EXPORT vornmdTargets NAMESPACE vornmd:: DESTINATION ${VORNMD_CMAKE_PACKAGE_DIR}
        COMPONENT development)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/install/vornmdConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/vornmdConfig.cmake
              ${CMAKE_BINARY_DIR}/install/vornmdConfigVersion.cmake
        DESTINATION ${VORNMD_CMAKE_PACKAGE_DIR} COMPONENT development)

# The pkg-config file names the prefix it is installed under, so it is written at install
# time: `cmake --install --prefix` and the packages' /usr each get their own. The Windows zip
# is unpacked anywhere: its prefix is found from the file's own folder.
if(WIN32)
  file(RELATIVE_PATH pc_to_prefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  set(VORNMD_PC_PREFIX "\${pcfiledir}/${pc_to_prefix}")
else()
  set(VORNMD_PC_PREFIX "@CMAKE_INSTALL_PREFIX@")  # left for the install step to fill
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(VORNMD_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(VORNMD_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
if(WIN32)
  set(VORNMD_PC_LIBRARY VORNMD)  # the import library VORNMD.lib
else()
  set(VORNMD_PC_LIBRARY vornmd)
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/vornmd.pc.in ${CMAKE_BINARY_DIR}/install/vornmd.pc.in @ONLY)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(pc_folder "\$ENV{DESTDIR}${CMAKE_INSTALL_LIBDIR}/pkgconfig")
else()
  set(pc_folder "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig")
endif()
install(CODE "
  set(pc_file \"${pc_folder}/vornmd.pc\")
  message(STATUS \"Installing: \${pc_file}\")
  configure_file(\"${CMAKE_BINARY_DIR}/install/vornmd.pc.in\" \"\${pc_file}\" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${pc_file}\")
" COMPONENT development)

# Packages.
set(CPACK_PACKAGE_NAME vornmd)
set(CPACK_PACKAGE_VENDOR "VORNMD developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_RESOURCE_FILE_README ${CMAKE_SOURCE_DIR}/README.md)
if(VORNMD_LICENCE_FILE)
  set(CPACK_RESOURCE_FILE_LICENSE ${VORNMD_LICENCE_FILE})
endif()
if(WIN32)
  # One zip of the whole installed tree: bin/VORNMD.DLL, lib/VORNMD.lib, include/vornmd/,
  # the CMake package, the pkg-config file and the documents.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
  set(CPACK_PACKAGE_FILE_NAME vornmd-${PROJECT_VERSION}-win32)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "VORNMD, the run-time library of a Fortran compiler")
else()
  # Three Debian packages, as Debian splits a library: libvornmd1 (the shared libraries a
  # built program needs), libvornmd-dev (what a build needs) and vornmd-fortran (the driver,
  # which needs gfortran and the link names).
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "VORNMD developers")
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
  endif()
  set(exact_version "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
  set(runtime_package libvornmd${PROJECT_VERSION_MAJOR})

  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${runtime_package})
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "VORNMD, the run-time library of a Fortran compiler
libvornmd.so.${PROJECT_VERSION_MAJOR} is what compiled Fortran programs call for their input/output
statements, error messages, intrinsic procedures, STOP and shut-down, and for the
portability and serial-port routines. libvornmd_gfortran.so.${PROJECT_VERSION_MAJOR} carries the I/O
of programs compiled by gfortran to it.")

  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libvornmd-dev)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${runtime_package} (= ${exact_version})")
  set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "VORNMD run-time library: development files
The headers (vornmd/vornmd.h), the link names, the CMake package (find_package(vornmd))
and the pkg-config file (pkg-config vornmd) of VORNMD.")

  set(CPACK_DEBIAN_FORTRAN_PACKAGE_NAME vornmd-fortran)
  set(CPACK_DEBIAN_FORTRAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_FORTRAN_PACKAGE_DEPENDS "libvornmd-dev (= ${exact_version}), gfortran")
  set(CPACK_DEBIAN_FORTRAN_DESCRIPTION "gfortran driver that links Fortran programs on VORNMD
vornmd-fortran compiles and links like gfortran; the programs it links do their
input/output, error messages and STOP on the VORNMD run-time library.")

  # Programs installed without a component of their own.
  set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME vornmd-tools)
  set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_TOOLS_PACKAGE_SHLIBDEPS ON)
  # The tools link libvornmd.so.1, which is in the run-time package, not on the system:
  # dpkg-shlibdeps finds it in the build and leaves it to the Depends line below.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})
  set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "${runtime_package} (= ${exact_version})")
  set(CPACK_DEBIAN_TOOLS_DESCRIPTION "VORNMD run-time library: tools")
endif()
include(CPack)
