# Runs a game-runner script (or the game with ARGS instead of a script) on
# fresh data folders and checks what it left:
#   cmake -DRUNNER=game-runner -DSCRIPT=file | -DARGS="--headless;..." -DWORK=dir -DSEED=n
#         -DDATE=YYYY-MM-DD -DRUNS=1|2 [-DOTHER_SEED=n] [-DEXPECT_WIN=1] [-DCOMPARE="a.png;b.json"]
#         -P runner_replay_check.cmake
# Each run works in WORK/run<i> with its own data folder and writes
# state.json at the end. RUNS=2 compares the state files and every file of
# COMPARE byte for byte; OTHER_SEED adds a run with another seed whose end
# state must differ. EXPECT_WIN checks that story level 1 was won.
cmake_minimum_required(VERSION 3.20)

function(run_once dir seed)
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  if(DEFINED ARGS)
    set(what ${ARGS})
  else()
    set(what --script ${SCRIPT})
  endif()
  execute_process(COMMAND ${RUNNER} --seed ${seed} --date ${DATE} --data-dir ${dir}/data ${what}
                          --state-out ${dir}/state.json
                  WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_FILE ${dir}/log.txt)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the run in ${dir} ended with ${rc}; see ${dir}/log.txt")
  endif()
endfunction()

function(same a b)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${a} ${b} RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${a} and ${b} differ: the same script with the same seed did not replay exactly")
  endif()
endfunction()

if(NOT RUNS)
  set(RUNS 1)
endif()
foreach(i RANGE 1 ${RUNS})
  run_once(${WORK}/run${i} ${SEED})
endforeach()

if(EXPECT_WIN)
  file(READ ${WORK}/run1/state.json state)
  string(JSON status GET "${state}" battleStatus)
  string(JSON stars GET "${state}" levels 0 stars)
  string(JSON cover GET "${state}" battle cover)
  string(JSON next GET "${state}" levels 1 locked)
  if(NOT status EQUAL 1 OR stars LESS 1 OR NOT cover STREQUAL "result" OR next)
    message(FATAL_ERROR "level 1 was not won: battle status ${status}, stars ${stars}, cover \"${cover}\", "
                        "level 2 locked ${next}")
  endif()
  message(STATUS "level 1 won with ${stars} stars")
endif()

if(RUNS GREATER 1)
  same(${WORK}/run1/state.json ${WORK}/run2/state.json)
  foreach(f IN LISTS COMPARE)
    same(${WORK}/run1/${f} ${WORK}/run2/${f})
  endforeach()
  message(STATUS "two runs with seed ${SEED}: equal state files and ${COMPARE}")
endif()

if(DEFINED OTHER_SEED)
  run_once(${WORK}/other ${OTHER_SEED})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/run1/state.json ${WORK}/other/state.json
                  RESULT_VARIABLE differ)
  if(NOT differ)
    message(FATAL_ERROR "seeds ${SEED} and ${OTHER_SEED} gave the same state: the seed does not reach the game")
  endif()
endif()
