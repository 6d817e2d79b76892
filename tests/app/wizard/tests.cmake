# The program's own application object.
target_link_libraries(${target} PRIVATE octest_app)
