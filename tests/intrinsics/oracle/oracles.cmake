# Expected values that gfortran's own intrinsics compute: each oracle program is compiled
# with the build machine's gfortran and run at build time, and its output becomes a string
# that the intrinsics suite includes (so the i386 and Windows builds test against the same
# table).
find_program(VORNMD_HOST_GFORTRAN gfortran NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(oracle_dir ${CMAKE_CURRENT_SOURCE_DIR}/intrinsics/oracle)
set(oracle_out ${CMAKE_CURRENT_BINARY_DIR}/oracle)
file(GLOB oracle_sources CONFIGURE_DEPENDS ${oracle_dir}/*.F90)
file(GLOB oracle_includes CONFIGURE_DEPENDS ${oracle_dir}/*.inc)
set(oracle_tables)
foreach(src ${oracle_sources})
  get_filename_component(name ${src} NAME_WE)
  add_custom_command(OUTPUT ${oracle_out}/${name}.inc
    COMMAND ${CMAKE_COMMAND} -DGFORTRAN=${VORNMD_HOST_GFORTRAN} -DSOURCE=${src}
            -DWORK=${oracle_out}/${name}.d -DOUTPUT=${oracle_out}/${name}.inc
            -P ${oracle_dir}/make_oracle.cmake
    DEPENDS ${src} ${oracle_includes} ${oracle_dir}/make_oracle.cmake
    COMMENT "gfortran oracle ${name}"
    VERBATIM)
  list(APPEND oracle_tables ${oracle_out}/${name}.inc)
endforeach()
target_sources(test_intrinsics PRIVATE ${oracle_tables})
target_include_directories(test_intrinsics PRIVATE ${oracle_out})
