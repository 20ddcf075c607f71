# Two processes race the same half minute with the same seed: every car's position and rotation
# after every step, and every dented vertex at the end, must match byte for byte. A third run with
# another seed must differ, or the comparison would prove nothing.
foreach(run IN ITEMS a b c)
  set(seed 1)
  if(run STREQUAL "c")
    set(seed 2)
  endif()
  execute_process(COMMAND ${SIM} soak --scene scenes/RaceTrack.json --cars 16 --minutes 0.5 --seed ${seed}
                          --trace ${OUT}/race-${run}.bin --assets ${ASSETS}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "run ${run} failed (${status}):\n${output}")
  endif()
  string(REGEX MATCH "([0-9]+) crashes" crashes "${output}")
  if(NOT CMAKE_MATCH_1 GREATER 0)
    message(FATAL_ERROR "run ${run}: no car was damaged, the vertices prove nothing:\n${output}")
  endif()
endforeach()
file(SIZE ${OUT}/race-a.bin size)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/race-a.bin ${OUT}/race-b.bin RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "two processes with seed 1 raced differently (traces of ${size} bytes differ)")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/race-a.bin ${OUT}/race-c.bin RESULT_VARIABLE same)
if(same EQUAL 0)
  message(FATAL_ERROR "seeds 1 and 2 gave the same trace: it does not follow the race")
endif()
message(STATUS "same race in two processes: ${size} bytes identical")
