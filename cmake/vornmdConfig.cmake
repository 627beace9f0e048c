# The CMake package of an installed VORNMD. vornmd::vornmd is the run-time library with its
# headers (include <vornmd/vornmd.h>); vornmd::gfortran_bridge, where the bridge was built,
# is linked into a program compiled by gfortran so that its I/O runs on VORNMD.
include("${CMAKE_CURRENT_LIST_DIR}/vornmdTargets.cmake")
