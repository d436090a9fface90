# Replays every committed fuzz input (the seed corpora and the inputs that once
# broke the engine, tests/fuzz/corpus/<target>/) through the fuzz harnesses as
# an ordinary test, so the sanitizer build checks them on every run.
add_executable(fuzz_replay
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_targets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replay_test.cpp)
target_link_libraries(fuzz_replay PRIVATE skarvel_core GTest::gtest GTest::gtest_main)
target_compile_options(fuzz_replay PRIVATE ${SKARVEL_WARNINGS})
target_compile_definitions(fuzz_replay PRIVATE
  SKARVEL_FUZZ_CORPUS="${CMAKE_CURRENT_LIST_DIR}/corpus")
add_test(NAME fuzz_replay COMMAND fuzz_replay)
set_tests_properties(fuzz_replay PROPERTIES LABELS unit TIMEOUT 600)
