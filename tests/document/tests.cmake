# The solver's tests drive the alignment view in the decorated test window of the decoration tests.
target_sources(${target} PRIVATE ${dir}/../decorations/test_window.cpp)
