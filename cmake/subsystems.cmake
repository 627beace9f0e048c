# The library's subsystems: one object library per folder of zizidi/, each with the
# subsystems it may use. A source that includes a header of a subsystem it does not name
# fails the build (cmake/check_layering.cmake), so a dependency in the wrong direction
# cannot creep in.
set(VORNMD_SUBSYSTEMS "")

function(vornmd_subsystem name)
  cmake_parse_arguments(S "" "" "DEPENDS;SOURCES" ${ARGN})
  set(dir ${CMAKE_SOURCE_DIR}/zizidi/${name})
  if(S_SOURCES)
    set(sources ${S_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  endif()
  if(NOT sources)
    return()  # a subsystem still to be built
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${dir}/*.hpp)
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS ${dir}/*.cpp)

  # The layering check runs again whenever a file of the subsystem changes.
  set(stamp ${CMAKE_BINARY_DIR}/layering/${name}.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSUBSYSTEM=${name} "-DALLOWED=${S_DEPENDS}"
            -DDIR=${dir} -DSTAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/check_layering.cmake
    DEPENDS ${all_sources} ${headers} ${CMAKE_SOURCE_DIR}/cmake/check_layering.cmake
    COMMENT "Checking what zizidi/${name} includes"
    VERBATIM)
  add_custom_target(vornmd_${name}_layering DEPENDS ${stamp})

  set(variants vornmd_${name})
  if(WIN32)
    # The Windows archive is compiled apart: VORNMD.DLL starts from its DllMain, a program
    # linked with the archive from the run-time's constructors.
    list(APPEND variants vornmd_${name}_static)
  endif()
  foreach(target ${variants})
    add_library(${target} OBJECT ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR})
    target_include_directories(${target} SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/fast_float_include)
    target_compile_options(${target} PRIVATE ${VORNMD_WARNINGS} -fno-exceptions -fno-rtti)
    target_compile_definitions(${target} PRIVATE VORNMD_BUILDING=1)
    target_link_libraries(${target} PUBLIC Threads::Threads)
    add_dependencies(${target} vornmd_${name}_layering)
  endforeach()
  if(WIN32)
    target_compile_definitions(vornmd_${name}_static PUBLIC VORNMD_STATIC=1)
  endif()
  set(VORNMD_SUBSYSTEMS ${VORNMD_SUBSYSTEMS} ${name} PARENT_SCOPE)
endfunction()
