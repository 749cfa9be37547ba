# `play`: everything `make run` needs and nothing more, so a first run does not wait for the suites,
# the fuzzers and the benchmarks. New run-time pieces (generated assets, say) join it here.
add_custom_target(play)
add_dependencies(play quib-tavlin)
if(TARGET ranking-server)
  add_dependencies(play ranking-server)
endif()
