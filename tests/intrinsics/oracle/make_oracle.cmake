# Builds one oracle program with gfortran, runs it, and writes its output as a C++ raw
# string literal. Arguments: GFORTRAN, SOURCE, WORK (scratch folder), OUTPUT.
get_filename_component(source_dir ${SOURCE} DIRECTORY)
get_filename_component(name ${SOURCE} NAME_WE)
file(MAKE_DIRECTORY ${WORK})
execute_process(
  COMMAND ${GFORTRAN} -cpp -O0 -ffree-line-length-none -I${source_dir} -J${WORK}
          -o ${WORK}/${name} ${SOURCE}
  RESULT_VARIABLE status ERROR_VARIABLE messages)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gfortran ${SOURCE} failed:\n${messages}")
endif()
execute_process(COMMAND ${WORK}/${name} OUTPUT_VARIABLE text RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${name} ended with status ${status}")
endif()
file(WRITE ${OUTPUT} "R\"ORACLE(${text})ORACLE\"\n")
